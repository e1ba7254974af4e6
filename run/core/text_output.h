// The text output format: the shown columns' titles, one line per row with
// tab separators, an empty line, then the totals pane's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "run/core/columns.h"

namespace kestrum {

// Line endings: Orbek's text file ends every line with CR LF; the command
// line writes bare line feeds unless asked otherwise.
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kLf = "\n";

// The length in bytes of the well-formed UTF-8 sequence that starts at
// text[at], or 0 when the byte there starts none (a stray continuation byte,
// a truncated or overlong sequence, an encoded surrogate or a code point
// above U+10FFFF). File names are bytes: such a byte is kept as it is.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// The number of characters a text editor shows for `text`: one per
// well-formed UTF-8 sequence and one per byte that starts none.
std::size_t characterCount(std::string_view text);

// The separator written after a cell of `column` holding `text`: the file name
// gets two tabs when shorter than 8 characters (counted as characterCount
// does) and one otherwise; Lines, Effective, Comment, Blank and Func. get two
// tabs; the others one.
std::string_view cellSeparator(int column, std::string_view text);

// Appends the title line: each shown column's title and a tab, then `eol`.
void appendTitleLine(std::string& out, const ColumnOrder& order, std::string_view eol);

// Appends one row line: the cells by display position (at most the number of
// shown columns), each followed by its separator, then `eol`.
void appendRowLine(std::string& out, const ColumnOrder& order,
                   const std::vector<std::string>& cells, std::string_view eol);

// Appends `text` with every line feed written as `eol`.
void appendWithEol(std::string& out, std::string_view text, std::string_view eol);

// The whole text file: title line, row lines, an empty line, the pane text.
std::string formatTextOutput(const ColumnOrder& order,
                             const std::vector<std::vector<std::string>>& rows,
                             std::string_view paneText, std::string_view eol);

} // namespace kestrum
