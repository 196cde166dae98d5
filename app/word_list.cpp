// Reading the word file into a WordList.
#include "app/word_list.h"

#include <cstdio>
#include <memory>
#include <utility>

std::size_t WordList::count() const { return entries_.size(); }

const std::string& WordList::word(std::size_t index) const { return entries_.at(index); }

void WordList::append(std::string word) { entries_.push_back(std::move(word)); }

void WordList::clear() {
    while (!entries_.empty()) {
        entries_.pop_back();
    }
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

    // One byte more than the longest word, as the word buffer has always been sized; the letters
    // of the word under way are buffer[0] to buffer[length - 1].
    char buffer[MAX_WORD_LETTERS + 1];
    std::size_t length = 0;
    auto endWord = [&] {
        if (length > 0) {
            list->append(std::string(buffer, length));
            length = 0;
        }
    };

    for (;;) {
        const int byte = std::fgetc(file.get());
        // EOF covers both the end of the file and a read error. A carriage return before a line
        // feed needs no translation: both are separators.
        if (byte == EOF || byte == END_OF_TEXT_MARK) {
            break;
        }
        if (isWordLetter(byte)) {
            if (length == MAX_WORD_LETTERS) {
                endWord();
            }
            buffer[length++] = static_cast<char>(byte);
        } else if (isSeparator(byte)) {
            endWord();
        }
    }
    endWord();
}

void clearWordList(WordList& list) { list.clear(); }
