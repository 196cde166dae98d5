// The words of the word file: runs of ASCII letters, in file order, handed out one per left click.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An ordered list of words, each one to MAX_WORD_LETTERS ASCII letters long; never holds an empty word.
class WordList {
public:
    std::size_t count() const;
    // The word at index, 0 to count() - 1, in file order.
    std::string word(std::size_t index) const;
    void append(std::string_view word);
    // Frees every word and leaves the list empty; the list keeps its storage for the words.
    void clear();
    // Room for words of `letterCount` letters in all, and, once they are in, no room to spare.
    void reserveLetters(std::size_t letterCount);
    void shrinkToFit();

private:
    // The words' letters one after another, and where each word ends in them: a word file of
    // millions of short words takes its letters and eight bytes a word, not a string each.
    std::string letters;
    std::vector<std::size_t> ends;
};

// The longest word the reader makes; a longer run of letters is split into words of this length
// followed by the rest, so no letter is lost.
constexpr std::size_t MAX_WORD_LETTERS = 511;

// Makes the list if `list` holds none, empties it and fills it with the words of the file. Letters
// are A to Z and a to z; space, tab, line feed, vertical tab, form feed and carriage return end a
// word; every other byte is skipped without ending the word under way; byte 26 ends the file. A
// file that cannot be opened leaves the list empty; a read error ends the file where it happens.
void readWordFile(const char* fileName, std::unique_ptr<WordList>& list);
// The same from the file's bytes, already in memory.
void readWords(std::string_view text, std::unique_ptr<WordList>& list);

// Whether the file's bytes give at least one word.
bool holdsWords(std::string_view text);

// Frees every word of the list, keeping its storage.
void clearWordList(WordList& list);
