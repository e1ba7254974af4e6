#include "NameText.h"

#include "run/core/utf8.h"

namespace {

// A byte that starts no well-formed sequence is carried as kEscapeBase + byte;
// such bytes are 0x80 to 0xFF, so the characters are U+DC80 to U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kEscapeFirst = 0xDC80;
constexpr char16_t kEscapeLast = 0xDCFF;

} // namespace

QString FromNameBytes(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t run = 0; // start of the well-formed bytes not yet converted
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = kestrum::utf8SequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(at - run));
        text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
        run = ++at;
    }
    text += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(at - run));
    return text;
}

std::string ToNameBytes(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    qsizetype run = 0; // start of the characters not yet converted
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // The second half of a surrogate pair is a character like any other.
        if (unit < kEscapeFirst || unit > kEscapeLast ||
            (i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())))
            continue;
        bytes += text.mid(run, i - run).toUtf8().toStdString();
        bytes += static_cast<char>(unit - kEscapeBase);
        run = i + 1;
    }
    bytes += text.mid(run).toUtf8().toStdString();
    return bytes;
}
