#pragma once
// Finds keywords in 8-bit text as whole words, case ignored: an occurrence counts when it starts
// the text or follows a character that is no letter or digit, and ends the text or is followed
// by one. Keywords that begin with a letter or digit are found by looking up the text's words,
// so a scan costs about one table lookup per byte whatever the number of keywords.

#include <QStringList>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vxai {

class KeywordMatcher {
public:
    explicit KeywordMatcher(const QStringList& keywords);

    // Whether any keyword occurs in the text.
    bool Matches(std::string_view text) const;
    // Marks found[i] for every keyword i that occurs; true when all are marked.
    bool MarkFound(std::string_view text, std::vector<bool>& found) const;
    int Count() const { return m_count; }

private:
    struct Key {
        int index;         // position among the keywords given
        std::string text;  // folded to lower case
        size_t headLength; // its leading run of letters and digits
    };
    // Calls hit(index) for each occurrence until it answers true; answers whether it did.
    template <class Hit>
    bool Scan(std::string_view text, Hit hit) const;
    // The filter slot of a word's first and last characters (folded) and its length.
    static size_t FilterSlot(uint8_t first, uint8_t last, size_t length)
    {
        return (size_t(first) * 31 + size_t(last) * 7 + length) & (kFilterBits - 1);
    }
    static constexpr size_t kFilterBits = 4096;

    int m_count = 0;
    std::vector<Key> m_keys;
    std::unordered_map<std::string, std::vector<size_t>> m_byHead;
    std::vector<size_t> m_others; // keys that begin with neither letter nor digit
    // A word can only be a head when its slot is set: few heads, so most words stop here.
    std::bitset<kFilterBits> m_filter;
};

} // namespace vxai
