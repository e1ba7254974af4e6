#include "run/core/csv.h"

namespace kestrum {

namespace {

// Whether a field must be quoted. One pass over the bytes: the library's
// search for any of several bytes looks each byte up in the set with a call
// of its own, and a function list asks this of hundreds of thousands of names.
bool needsQuotes(std::string_view field) {
    for (const char ch : field)
        if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n')
            return true;
    return false;
}

} // namespace

void appendCsvField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char ch : field) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

void appendCsvRecord(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        appendCsvField(out, fields[i]);
    }
    out += "\r\n";
}

void appendCsvHeader(std::string& out, const ColumnOrder& order) {
    // Position 0 always holds the path, whatever the order says.
    const int shown = shownColumnCount(order);
    appendCsvField(out, kFileColumnTable[ColFileName].csvName);
    for (int k = 1; k < shown; ++k) {
        out += ',';
        appendCsvField(out, kFileColumnTable[order[k]].csvName);
    }
    out += "\r\n";
}

} // namespace kestrum
