// Tests of reading the word file: which bytes make words, where words end, and the list's life.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/word_list.h"

namespace {

// Checks what readWordFile and clearWordList leave in a WordList. The fixture writes given bytes
// to a file of its own, has them read into readList, and copies the words out through wordsOf so
// that they compare as plain vectors. readList starts null and lives as long as one test, so a
// second read in the same test meets the list left by the first.
std::vector<std::string> wordsOf(const WordList& list) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < list.count(); ++i) {
        result.push_back(list.word(i));
    }
    return result;
}

class WordFileTest : public ::testing::Test {
protected:
    // A test that wrote no file is fine here: remove returns false for a missing path instead of
    // throwing.
    void TearDown() override { std::filesystem::remove(filePath); }

    // Writes `bytes` to the test's own file, byte for byte, and returns its name.
    const char* writeFile(const std::string& bytes) {
        // Binary mode keeps bytes such as \r\n and \x1A as given. The stream's destructor flushes
        // and closes the file on return, before the caller reads it.
        std::ofstream out(filePath, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return filePath.c_str();
    }

    std::vector<std::string> read(const std::string& bytes) {
        readWordFile(writeFile(bytes), readList);
        return wordsOf(*readList);
    }

    // The process id keeps parallel runs apart, and the test name keeps the tests of one run
    // apart.
    std::string filePath = (std::filesystem::path(::testing::TempDir()) /
                         (std::string("readWords") + std::to_string(::getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                            .string();
    std::unique_ptr<WordList> readList;
};

struct WordFileCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
};

const std::vector<WordFileCase>& wordFileCases() {
    // Whitespace ends a word, while digits, punctuation and high bytes are dropped without ending
    // it. A run is cut after 511 letters, so 1200 give 511 + 511 + 178. Strings holding a zero
    // byte need an explicit length, and a literal is split after \x1B because the following c and
    // d would be read as hex digits.
    static const std::vector<WordFileCase> cases = {
        {"sentence and line end", "The quick brown fox\n", {"The", "quick", "brown", "fox"}},
        {"apostrophe joins", "don't stop", {"dont", "stop"}},
        {"hyphen joins", "well-known", {"wellknown"}},
        {"digits join", "abc123def", {"abcdef"}},
        {"digit before separator", "x1 y", {"x", "y"}},
        {"full stop joins", "a.b", {"ab"}},
        {"whitespace runs", "  hello\n\n\nworld  ", {"hello", "world"}},
        {"every separator", "a\tb\nc\vd\fe\rf g", {"a", "b", "c", "d", "e", "f", "g"}},
        {"windows line ends", "one\r\ntwo\r\n", {"one", "two"}},
        {"last byte a letter", "first last", {"first", "last"}},
        {"latin-1 cafe", "caf\xE9 au lait", {"caf", "au", "lait"}},
        {"utf-8 cafe", "caf\xC3\xA9", {"caf"}},
        {"high bytes only", "\x80\xFF\xC3\xA9", {}},
        {"empty file", "", {}},
        {"punctuation and digits only", "123 ,.;!? 456\n", {}},
        {"byte 26 ends the file", std::string("one\x1A two"), {"one"}},
        {"other control bytes join",
         std::string("ab\x01\x1B"
                     "cd\x7F"
                     "e",
                     8),
         {"abcde"}},
        {"zero byte joins", std::string("ab\0cd", 5), {"abcd"}},
        {"exactly 511 letters", std::string(511, 'q'), {std::string(511, 'q')}},
        {"511 letters then a separator", std::string(511, 'q') + " z", {std::string(511, 'q'), "z"}},
        {"512 letters", std::string(512, 'q'), {std::string(511, 'q'), "q"}},
        {"1200 letters", std::string(1200, 'm'), {std::string(511, 'm'), std::string(511, 'm'), std::string(178, 'm')}},
    };
    return cases;
}

TEST_F(WordFileTest, BytesMakeTheseWords) {
    for (const WordFileCase& c : wordFileCases()) {
        // The cases share readList, so a case expecting no words also fails if those of the case
        // before it remain.
        EXPECT_EQ(read(c.bytes), c.expected) << c.name;
    }
}

TEST_F(WordFileTest, LongRunSplitKeepsEveryLetterInOrder) {
    std::string run;
    for (int i = 0; i < 1200; ++i) {
        // Cycling letters reveal a loss or swap at a cut: the first word ends in q (510 % 26 = 16)
        // and the second starts with r.
        run += static_cast<char>('a' + i % 26);
    }
    const std::vector<std::string> got = read(run + "\n");
    // Stops the test here on a wrong count, since got[2] is indexed next.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0] + got[1] + got[2], run);
    for (const std::string& word : got) {
        EXPECT_LE(word.size(), MAX_WORD_LETTERS);
    }
}

TEST_F(WordFileTest, MissingFileGivesAnEmptyList) {
    readWordFile((filePath + ".absent").c_str(), readList);
    ASSERT_NE(readList, nullptr);
    EXPECT_EQ(readList->count(), 0u);
}

TEST_F(WordFileTest, MissingFileEmptiesAnEarlierList) {
    read("alpha beta");
    readWordFile((filePath + ".absent").c_str(), readList);
    EXPECT_EQ(readList->count(), 0u);
}

TEST_F(WordFileTest, ReadingTwiceReplacesTheWords) {
    const char* name = writeFile("alpha beta\n");
    readWordFile(name, readList);
    const WordList* first = readList.get();
    readWordFile(name, readList);
    EXPECT_EQ(readList.get(), first) << "the existing list is reused";
    EXPECT_EQ(wordsOf(*readList), (std::vector<std::string>{"alpha", "beta"}));
}

TEST(WordListTest, ClearEmptiesTheList) {
    WordList list;
    list.append("one");
    list.append("two");
    clearWordList(list);
    EXPECT_EQ(list.count(), 0u);
    list.append("three");
    EXPECT_EQ(wordsOf(list), (std::vector<std::string>{"three"}));
}

}  // namespace
