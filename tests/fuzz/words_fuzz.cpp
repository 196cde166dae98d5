// Fuzz target: the word-file reader, from a buffer. Every word is 1 to 511 ASCII letters, and the
// words hold every letter before the first end-of-file mark (byte 26), in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<WordList> list;
    readWords(text, list);
    std::string letters;
    for (char byte : text.substr(0, text.find('\x1a'))) {
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) letters += byte;
    }
    std::string joined;
    for (std::size_t i = 0; i < list->count(); ++i) {
        const std::string& word = list->word(i);
        if (word.empty() || word.size() > MAX_WORD_LETTERS) std::abort();
        joined += word;
    }
    if (joined != letters) std::abort();
    // Reading again gives the same list, not a doubled one.
    const std::size_t count = list->count();
    readWords(text, list);
    if (list->count() != count) std::abort();
    return 0;
}
