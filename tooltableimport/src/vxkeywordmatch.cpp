/*
 * Looks up a fixed set of keywords in 8-bit text. The constructor folds them to lower case and
 * files each under its leading run of letters and digits, or in m_others when it has none. Scan
 * walks the words of a text past a bit filter and a hash map, compares what follows the head, then
 * tries m_others position by position. Matches stops at the first hit, while MarkFound goes on
 * until each keyword has been seen.
 */
#include "vxkeywordmatch.h"

#include "vxaitext.h"

namespace vxai {

KeywordMatcher::KeywordMatcher(const QStringList& keywords)
{
    const Latin1Classes& c = Classes();
    // Skipped keywords count too, so found has one slot per keyword given, and a skipped one keeps
    // MarkFound from answering true unless its slot was already set.
    m_count = int(keywords.size());
    for (int i = 0; i < keywords.size(); ++i) {
        const QString& word = keywords[i];
        // Empty keywords and keywords that no 8-bit text can hold never match.
        if (word.isEmpty())
            continue;
        Key key{i, {}, 0};
        bool latin1 = true;
        for (QChar ch : word) {
            if (ch.unicode() > 0xFF) {
                latin1 = false;
                break;
            }
            key.text.push_back(char(c.lower[ch.unicode()]));
        }
        if (!latin1)
            continue;
        // For "gap-width" the head is "gap", length 3, and "-width" is left for restMatches to
        // compare.
        while (key.headLength < key.text.size() && c.alnum[uint8_t(key.text[key.headLength])])
            ++key.headLength;
        m_keys.push_back(std::move(key));
        const size_t k = m_keys.size() - 1;
        const Key& stored = m_keys.back();
        if (stored.headLength == 0) {
            m_others.push_back(k);
            continue;
        }
        m_byHead[stored.text.substr(0, stored.headLength)].push_back(k);
        // For "rnd" the sum is 114 * 31 + 100 * 7 + 3 = 4237, which the mask turns into slot 141.
        // Different words can share a slot, so a set bit only permits the map lookup.
        m_filter[FilterSlot(uint8_t(stored.text[0]), uint8_t(stored.text[stored.headLength - 1]),
                            stored.headLength)] = true;
    }
}

template <class Hit>
bool KeywordMatcher::Scan(std::string_view text, Hit hit) const
{
    const Latin1Classes& c = Classes();
    const auto* d = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    const auto restMatches = [&](const Key& key, size_t at, size_t from) {
        if (at + key.text.size() > n)
            return false;
        for (size_t j = from; j < key.text.size(); ++j)
            if (c.lower[d[at + j]] != uint8_t(key.text[j]))
                return false;
        const size_t end = at + key.text.size();
        // The keyword must end where the text ends or before a character that is neither letter
        // nor digit, so "rect" is not found in "rectangle".
        return end == n || !c.alnum[d[end]];
    };
    std::string head;
    if (!m_byHead.empty()) {
        size_t i = 0;
        while (i < n) {
            if (!c.alnum[d[i]]) {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < n && c.alnum[d[i]])
                ++i;
            const size_t length = i - start;
            if (!m_filter[FilterSlot(c.lower[d[start]], c.lower[d[i - 1]], length)])
                continue;
            head.resize(length);
            for (size_t j = 0; j < length; ++j)
                head[j] = char(c.lower[d[start + j]]);
            const auto found = m_byHead.find(head);
            if (found == m_byHead.end())
                continue;
            for (size_t k : found->second) {
                const Key& key = m_keys[k];
                // Comparison starts behind the head, which the map has already matched.
                if (restMatches(key, start, length) && hit(key.index))
                    return true;
            }
        }
    }
    for (size_t k : m_others) {
        const Key& key = m_keys[k];
        for (size_t at = 0; at < n; ++at) {
            // A match may not start directly after a letter or digit: "#10" is found in "a #10"
            // but not in "a#10".
            if (at > 0 && c.alnum[d[at - 1]])
                continue;
            if (restMatches(key, at, 0) && hit(key.index))
                return true;
        }
    }
    return false;
}

bool KeywordMatcher::Matches(std::string_view text) const
{
    return Scan(text, [](int) { return true; });
}

bool KeywordMatcher::MarkFound(std::string_view text, std::vector<bool>& found) const
{
    // Existing marks are kept, so one vector can gather finds over several texts.
    found.resize(size_t(m_count), false);
    Scan(text, [&](int index) {
        found[size_t(index)] = true;
        for (bool f : found)
            if (!f)
                return false;
        return true;
    });
    // Checked again because Scan also ends without a hit when earlier calls had marked everything;
    // with no keywords the answer is true.
    for (bool f : found)
        if (!f)
            return false;
    return true;
}

} // namespace vxai
