// Quoting for the machine-readable output forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The CSV writer is the core's, shared with the desktop program's export.
#include "run/core/csv.h"

namespace kestrum {

// Eight bytes of a text at a time, for tests that look at every byte.
namespace words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kTops = 0x8080808080808080;

// True when every byte of the word is printable ASCII (0x20 to 0x7e): a byte
// below 0x20 borrows when 0x20 is taken from it, one above 0x7e carries into
// its top bit when 1 is added, and one of 0x80 or more has that bit already.
// Carries and borrows into the next byte only come from a byte that is not
// printable itself.
inline bool printable(std::uint64_t w) {
    return (((w - 0x20 * kOnes) | w | (w + kOnes)) & kTops) == 0;
}

// True when no byte of the word is `c`: XORed with it, that byte is zero.
inline bool lacks(std::uint64_t w, unsigned char c) {
    const std::uint64_t x = w ^ (c * kOnes);
    return ((x - kOnes) & ~x & kTops) == 0;
}

// True when every word of the text passes `test`; the last few bytes are
// tested with printable letters after them.
template <typename Test> bool all(std::string_view text, Test test) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (!test(w))
            return false;
    }
    std::uint64_t w = 0x61 * kOnes;
    if (i < text.size())
        std::memcpy(&w, text.data() + i, text.size() - i);
    return test(w);
}

} // namespace words

// Appends a JSON string literal. Valid UTF-8 passes through; control
// characters, quotes and backslashes are escaped, and a byte that is not part
// of valid UTF-8 (paths are bytes) is written as the code point of the same
// value, so the output is always valid JSON.
void appendJsonString(std::string& out, std::string_view text);

// Appends `"key": "text"` for a text that names a thing (a path, a function):
// a text that is not valid UTF-8 is written with U+FFFD for each broken byte,
// followed by `, "key_bytes": "<base64 of the exact bytes>"` so that a program
// can still find what it names.
void appendJsonNameField(std::string& out, std::string_view key, std::string_view text);

// Standard base64 with padding.
std::string base64(std::string_view bytes);

} // namespace kestrum
