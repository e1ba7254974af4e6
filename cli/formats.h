// Quoting for the machine-readable output forms.
#pragma once

#include <string>
#include <string_view>

// The CSV writer is the core's, shared with the desktop program's export.
#include "run/core/csv.h"

namespace kestrum {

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
