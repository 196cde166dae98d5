// Reading the word file into a WordList.
#include "app/word_list.h"

#include <cstdio>
#include <memory>
#include <utility>

std::size_t WordList::count() const { return ends.size(); }

std::string WordList::word(std::size_t index) const {
    const std::size_t end = ends.at(index);
    const std::size_t start = index == 0 ? 0 : ends[index - 1];
    return letters.substr(start, end - start);
}

void WordList::append(std::string_view word) {
    letters += word;
    ends.push_back(letters.size());
}

void WordList::clear() {
    letters.clear();
    ends.clear();
}

void WordList::reserveLetters(std::size_t letterCount) { letters.reserve(letterCount); }

void WordList::shrinkToFit() {
    letters.shrink_to_fit();
    ends.shrink_to_fit();
}

namespace {

bool isWordLetter(int byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

bool isSeparator(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// The end-of-file mark of text files: nothing after it is read.
constexpr int END_OF_TEXT_MARK = 26;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Collects the words of a stream of bytes into a list, by the word file's rule.
class WordCollector {
public:
    explicit WordCollector(WordList& target) : list(target) {}
    ~WordCollector() { endWord(); }
    WordCollector(const WordCollector&) = delete;
    WordCollector& operator=(const WordCollector&) = delete;

    // Takes one byte; false at the end-of-file mark, after which nothing more is read.
    bool take(int byte) {
        if (byte == END_OF_TEXT_MARK) {
            return false;
        }
        if (isWordLetter(byte)) {
            if (length == MAX_WORD_LETTERS) {
                endWord();
            }
            buffer[length++] = static_cast<char>(byte);
        } else if (isSeparator(byte)) {
            // A carriage return before a line feed needs no translation: both are separators.
            endWord();
        }
        return true;
    }

private:
    void endWord() {
        if (length > 0) {
            list.append(std::string_view(buffer, length));
            length = 0;
        }
    }

    WordList& list;
    // One byte more than the longest word, as the word buffer has always been sized; the letters
    // of the word under way are buffer[0] to buffer[length - 1].
    char buffer[MAX_WORD_LETTERS + 1];
    std::size_t length = 0;
};

}  // namespace

void readWordFile(const char* fileName, std::unique_ptr<WordList>& list) {
    if (list == nullptr) {
        list = std::make_unique<WordList>();
    }
    clearWordList(*list);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "r"));
    if (!file) {
        return;
    }
    WordCollector collector(*list);
    // EOF covers both the end of the file and a read error.
    for (int byte = std::fgetc(file.get()); byte != EOF && collector.take(byte); byte = std::fgetc(file.get())) {
    }
}

void readWords(std::string_view text, std::unique_ptr<WordList>& list) {
    if (list == nullptr) {
        list = std::make_unique<WordList>();
    }
    clearWordList(*list);
    // The letters are at most the file's bytes.
    list->reserveLetters(text.size());
    {
        WordCollector collector(*list);
        for (char byte : text) {
            if (!collector.take(static_cast<unsigned char>(byte))) {
                break;
            }
        }
    }
    list->shrinkToFit();
}

bool holdsWords(std::string_view text) {
    for (char byte : text) {
        if (byte == END_OF_TEXT_MARK) return false;
        if (isWordLetter(static_cast<unsigned char>(byte))) return true;
    }
    return false;
}

void clearWordList(WordList& list) { list.clear(); }
