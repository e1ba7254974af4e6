// File names as window text and back, byte for byte. A name on this file
// system is a string of bytes that is usually, but not always, UTF-8; the
// window shows text. A byte that starts no well-formed UTF-8 sequence is
// carried in the text as the unpaired low surrogate U+DC00 + byte (0x80 to
// 0xFF), which no well-formed UTF-8 can produce, so turning the text back
// into bytes gives the name's own bytes. The window draws such a character
// as a replacement mark; every file the program writes gets the bytes.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// The text of a name (or of any text holding names, such as a report).
QString FromNameBytes(std::string_view bytes);

// The bytes of a text made by FromNameBytes, or of any other text as UTF-8.
std::string ToNameBytes(QStringView text);
