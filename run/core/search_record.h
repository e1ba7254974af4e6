// Ownership of what the library hands out to the program. A search record
// keeps two text buffers of its maker by reference (the directory search may
// append a separator to the path in place); the core makes them, replaces
// them and releases them with the record, so no caller pairs new[] with
// delete[]. Records held by the program go through the handles below, whose
// deleters are the library's release functions.
#pragma once

#include <memory>
#include <string_view>

#include "tarnel.h"

namespace kestrum {

// A search record for (path, extension list, subdirectory flag) with text
// buffers of its own, or null when the library makes none.
mtrc_search* newSearch(std::string_view path, std::string_view exts, int subdirs);

// Gives a search record new texts; the old buffers are released.
void setSearchTexts(mtrc_search* search, std::string_view path, std::string_view exts);

// Releases every record still on `search->files` and leaves the list empty.
void releaseFoundFiles(mtrc_search* search);

// Releases the records on the list, the two texts and the record; null is ignored.
void releaseSearch(mtrc_search* search);

struct SearchRelease {
    void operator()(mtrc_search* search) const { releaseSearch(search); }
};
struct FileRecordRelease {
    void operator()(FileRecord* record) const { mtrc_file_ReleaseRecord(record); }
};

// The owner of a search record with its texts and list.
using SearchHandle = std::unique_ptr<mtrc_search, SearchRelease>;
// The owner of one found file's record.
using FileRecordHandle = std::unique_ptr<FileRecord, FileRecordRelease>;

} // namespace kestrum
