// The CSV form of the metrics list, as RFC 4180 describes it: one header
// record ("Path" and the CSV names of the shown columns), one record per file,
// fields separated by commas, every record ended by CR LF. The command line
// and the desktop program's export both write through these functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/core/columns.h"

namespace kestrum {

// Appends a CSV field: as it stands, or in double quotes with inner quotes
// doubled when it holds a comma, a quote, a carriage return or a line feed.
void appendCsvField(std::string& out, std::string_view field);

// Appends one record: the fields separated by commas, then CR LF.
void appendCsvRecord(std::string& out, const std::vector<std::string>& fields);

// Appends the header record of the file metrics table: "Path", then the CSV
// name of each column the order shows after the file name.
void appendCsvHeader(std::string& out, const ColumnOrder& order);

} // namespace kestrum
