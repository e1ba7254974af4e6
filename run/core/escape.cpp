#include "run/core/escape.h"

#include <algorithm>

namespace kestrum {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
}

} // namespace

std::string escapeControls(std::string_view text) {
    // Paths and names rarely hold anything to escape: the bytes before the
    // first one that may need it are taken in one piece.
    const auto mayEscape = [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7f || byte == 0xc2;
    };
    const auto clean =
        static_cast<std::size_t>(std::find_if(text.begin(), text.end(), mayEscape) - text.begin());
    std::string out(text.substr(0, clean));
    if (clean == text.size())
        return out;
    out.reserve(text.size() + 8);
    for (std::size_t i = clean; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            appendEscaped(out, byte);
        } else if (byte == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // A C1 control in UTF-8: some terminals act on it as on ESC [.
            appendEscaped(out, byte);
            appendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace kestrum
