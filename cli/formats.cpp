/*
 * Writes JSON string literals and name fields, and base64 for the exact bytes of a name that is
 * not valid UTF-8. A word-at-a-time test lets printable ASCII text without quotes or backslashes
 * skip the byte-by-byte escaping. appendJsonNameField builds on appendJsonString and base64.
 */
#include "cli/formats.h"

#include "run/core/utf8.h"

#include <algorithm>
#include <cstdint>

namespace kestrum {

namespace {

void appendEscape(std::string& out, unsigned value) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[(value >> 4) & 0xF];
    out += hex[value & 0xF];
}

// True when the text goes into a JSON string as it stands: printable ASCII
// without a quote or a backslash, as nearly every path and name is.
bool plainJsonText(std::string_view text) {
    return words::all(text, [](std::uint64_t w) {
        return words::printable(w) && words::lacks(w, '"') && words::lacks(w, '\\');
    });
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    if (plainJsonText(text)) {
        appendQuoted(out, text);
        return;
    }
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                    appendEscape(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A valid multibyte sequence is copied whole; a byte that starts none is escaped on its
        // own, and the scan moves one byte on.
        const std::size_t n = utf8SequenceLength(text, i);
        if (n > 0) {
            out += text.substr(i, n);
            i += n;
        } else {
            appendEscape(out, c);
            ++i;
        }
    }
    out += '"';
}

std::string base64(std::string_view bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Each group of up to three bytes fills 24 bits, with zeros for missing bytes; a group of n
    // bytes gives n + 1 digits and the rest "=", so "M" gives "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? digits[(v >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

void appendJsonNameField(std::string& out, std::string_view key, std::string_view text) {
    if (plainJsonText(text)) { // valid as it stands, and nothing to escape
        appendJsonString(out, key);
        out += ": ";
        appendQuoted(out, text);
        return;
    }
    const std::string valid = validUtf8(text);
    appendJsonString(out, key);
    out += ": ";
    appendJsonString(out, valid);
    // Text with a quote or a valid non-ASCII character comes out of validUtf8 unchanged and gets
    // no bytes field. Only broken bytes add one, named "name_bytes" for the key "name".
    if (valid != text) {
        out += ", ";
        appendJsonString(out, std::string(key) + "_bytes");
        out += ": ";
        appendJsonString(out, base64(text));
    }
}

} // namespace kestrum
