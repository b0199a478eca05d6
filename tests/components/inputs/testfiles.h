/*
 * Locates fixtures below the LUMORA_TEST_DATA folder, reads them whole as bytes and lists them by
 * extension.
 */
#pragma once
// Reading fixtures from tests/data.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

inline std::string TestDataPath(const std::string& rel) { return std::string(LUMORA_TEST_DATA) + "/" + rel; }

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, not
// an error.
inline std::string ReadTestFile(const std::string& rel)
{
    std::ifstream f(TestDataPath(rel), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// File names in a fixture folder (not recursive) whose extension is one of exts.
inline std::vector<std::string> ListTestFiles(const std::string& dir, std::initializer_list<const char*> exts)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(TestDataPath(dir))) {
        if (!e.is_regular_file())
            continue;
        // The extension includes its dot and is compared case-sensitively, so ".GTL" does not
        // match ".gtl".
        const std::string ext = e.path().extension().string();
        for (const char* x : exts)
            if (ext == x)
                out.push_back(e.path().filename().string());
    }
    // Directory iteration has no fixed order, so sorting keeps runs repeatable.
    std::sort(out.begin(), out.end());
    return out;
}
