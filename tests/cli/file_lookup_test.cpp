// Tests of the font and word-file lookup: the working directory first, then the system's font or
// the copy of the word file that comes with the program.
#include "cli/file_lookup.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/cli/temp_dir.h"

namespace {

TEST(FontLookupTest, ArialInTheWorkingDirectoryComesFirst) {
    TempDir dir;
    const std::string font = dir.write("arial.ttf", "stand-in");
    EXPECT_EQ(quillmote::findFont(dir.path().string()).found, font);
}

TEST(FontLookupTest, OtherwiseTheSystemFontForArialIsUsed) {
    TempDir dir;
    // A folder of that name is not a font.
    std::filesystem::create_directory(dir.file("arial.ttf"));
    const quillmote::FileSearch search = quillmote::findFont(dir.path().string());
    // fonts-liberation2 gives Arial's metric twin on every machine the program is built on.
    ASSERT_TRUE(search.found) << search.tried;
    EXPECT_NE(*search.found, dir.file("arial.ttf"));
    EXPECT_TRUE(quillmote::isReadableFile(*search.found));
    EXPECT_NE(search.tried.find("arial.ttf"), std::string::npos);
    EXPECT_NE(search.tried.find("Arial"), std::string::npos);
}

// The tests' font falls back on this match when its Debian path is missing, and tells Liberation
// Sans by the family the match names.
TEST(FontLookupTest, TheSystemFontNamesTheFamilyItMatched) {
    const std::optional<quillmote::SystemFont> font = quillmote::systemFont("Arial");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family, "Liberation Sans");
    EXPECT_TRUE(quillmote::isReadableFile(font->file));
}

TEST(WordFileLookupTest, CandidatesComeInOrder) {
    const std::vector<std::string> candidates = quillmote::wordFileCandidates("/work", "/opt/q/bin");
    ASSERT_GE(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], "/work/Tollivane.txt");
    EXPECT_EQ(candidates[1], "/opt/q/bin/data/Tollivane.txt");
    EXPECT_EQ(candidates[2], "/opt/q/bin/../share/quillmote/Tollivane.txt");
    EXPECT_EQ(candidates.back(), std::string(QUILLMOTE_SOURCE_DATA_DIR) + "/Tollivane.txt");
    EXPECT_EQ(quillmote::wordFileCandidates("", "").front(), "Tollivane.txt");
}

TEST(WordFileLookupTest, TheWorkingDirectoryWinsThenTheCopyBesideTheExecutable) {
    TempDir work;
    TempDir program;
    std::filesystem::create_directory(program.file("data"));
    const std::string beside = program.write("data/Tollivane.txt", "beside");
    EXPECT_EQ(quillmote::findWordFile(work.path().string(), program.path().string()).found, beside);
    const std::string local = work.write("Tollivane.txt", "local");
    EXPECT_EQ(quillmote::findWordFile(work.path().string(), program.path().string()).found, local);
}

TEST(WordFileLookupTest, TheCopyInTheSourceTreeIsTheLastResort) {
    TempDir work;
    const quillmote::FileSearch search = quillmote::findWordFile(work.path().string(), work.path().string());
    EXPECT_EQ(search.found, std::string(QUILLMOTE_SOURCE_DATA_DIR) + "/Tollivane.txt");
}

TEST(WordFileLookupTest, TheExecutableDirectoryIsFound) {
    const std::string directory = quillmote::executableDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directory) / "cli_tests"));
}

}  // namespace
