// File and function names are bytes: these helpers tell where their UTF-8
// characters are, for counting what an editor shows and for formats that
// can hold Unicode only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrum {

// The length in bytes of the well-formed UTF-8 sequence that starts at
// text[at], or 0 when the byte there starts none (a stray continuation byte,
// a truncated or overlong sequence, an encoded surrogate or a code point
// above U+10FFFF). File names are bytes: such a byte is kept as it is.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// The number of characters a text editor shows for `text`: one per
// well-formed UTF-8 sequence and one per byte that starts none.
std::size_t characterCount(std::string_view text);

// The text with every byte that starts no well-formed UTF-8 sequence (as
// utf8SequenceLength tells) replaced by U+FFFD.
std::string validUtf8(std::string_view text);

} // namespace kestrum
