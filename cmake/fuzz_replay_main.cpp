// Replays a fuzz target's seed corpus as an ordinary test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Hands the whole content of each regular file found under the corpus folders to this entry point;
// its return value is ignored, so a seed fails by crashing or through a gtest failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzCorpusReplay, EverySeedRunsClean)
{
    namespace fs = std::filesystem;
    std::istringstream folders(LUMORA_FUZZ_CORPUS);
    std::string folder;
    // "a|b" gives a, then b; an empty piece, as in "a||b", fails the directory check.
    while (std::getline(folders, folder, '|')) {
        const fs::path corpus(folder);
        ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Names the seed in gtest failures raised during the call.
            SCOPED_TRACE(entry.path().string());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++files;
        }
        // A folder without seeds must not pass unnoticed.
        EXPECT_GT(files, 0) << corpus;
    }
}
