#include "run/core/text_output.h"

#include <algorithm>

namespace kestrum {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    // The range the second byte must fall in narrows for the leads that would
    // otherwise allow overlong forms (E0, F0), surrogates (ED) or code points
    // above U+10FFFF (F4).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(static_cast<unsigned char>(text[at + k])))
            return 0;
    }
    return length;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count)
        at += std::max<std::size_t>(utf8SequenceLength(text, at), 1);
    return count;
}

std::string_view cellSeparator(int column, std::string_view text) {
    switch (column) {
    case ColFileName: return characterCount(text) < 8 ? "\t\t" : "\t";
    case ColLines:
    case ColEffective:
    case ColComment:
    case ColBlank:
    case ColFunctions: return "\t\t";
    default: return "\t";
    }
}

void appendTitleLine(std::string& out, const ColumnOrder& order, std::string_view eol) {
    const int shown = shownColumnCount(order);
    for (int k = 0; k < shown; ++k) {
        out += kFileColumns[order[k]].title;
        out += '\t';
    }
    out += eol;
}

void appendRowLine(std::string& out, const ColumnOrder& order,
                   const std::vector<std::string>& cells, std::string_view eol) {
    const int shown = shownColumnCount(order);
    for (int k = 0; k < shown && k < static_cast<int>(cells.size()); ++k) {
        appendWithEol(out, cells[k], eol);
        out += cellSeparator(order[k], cells[k]);
    }
    out += eol;
}

void appendWithEol(std::string& out, std::string_view text, std::string_view eol) {
    if (eol == kLf) {
        out += text;
        return;
    }
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
         lf = text.find('\n', start)) {
        out += text.substr(start, lf - start);
        out += eol;
        start = lf + 1;
    }
    out += text.substr(start);
}

std::string formatTextOutput(const ColumnOrder& order,
                             const std::vector<std::vector<std::string>>& rows,
                             std::string_view paneText, std::string_view eol) {
    std::string out;
    appendTitleLine(out, order, eol);
    for (const auto& row : rows)
        appendRowLine(out, order, row, eol);
    out += eol;
    appendWithEol(out, paneText, eol);
    return out;
}

} // namespace kestrum
