// Names shown to people in messages, gate lines and progress: control bytes
// are written as "\x1b" and the like, so that a file or function name cannot
// move the cursor, clear the screen or retitle the terminal of whoever reads
// a log. Output that is data (the text, CSV and JSON results) keeps names
// exactly.
#pragma once

#include <string>
#include <string_view>

namespace kestrum {

// `text` with every byte below 0x20, the byte 0x7f and the UTF-8 forms of the
// C1 controls (U+0080 to U+009F) written as "\xHH" per byte; everything else,
// other UTF-8 and stray high bytes included, is kept.
std::string escapeControls(std::string_view text);

} // namespace kestrum
