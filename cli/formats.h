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

} // namespace kestrum
