#include "run/core/search_record.h"

#include <cstring>

namespace kestrum {

namespace {

// A buffer with room for the text, its terminator and one more character:
// the directory search may append a separator to the path.
std::unique_ptr<char[]> newText(std::string_view text) {
    auto buffer = std::make_unique<char[]>(text.size() + 2); // zero-filled
    std::memcpy(buffer.get(), text.data(), text.size());
    return buffer;
}

} // namespace

mtrc_search* newSearch(std::string_view path, std::string_view exts, int subdirs) {
    std::unique_ptr<char[]> pathBuffer = newText(path);
    std::unique_ptr<char[]> extsBuffer = newText(exts);
    mtrc_search* search = mtrc_file_NewSearch(pathBuffer.get(), extsBuffer.get(), subdirs);
    if (search != nullptr) {
        // The record keeps the buffers from here on.
        pathBuffer.release();
        extsBuffer.release();
    }
    return search;
}

void setSearchTexts(mtrc_search* search, std::string_view path, std::string_view exts) {
    std::unique_ptr<char[]>(search->path).reset();
    std::unique_ptr<char[]>(search->exts).reset();
    search->path = newText(path).release();
    search->exts = newText(exts).release();
}

void releaseFoundFiles(mtrc_search* search) {
    while (FileRecord* record = search->files) {
        search->files = record->next;
        mtrc_file_ReleaseRecord(record);
    }
}

void releaseSearch(mtrc_search* search) {
    if (search == nullptr)
        return;
    releaseFoundFiles(search);
    std::unique_ptr<char[]>(search->path).reset();
    std::unique_ptr<char[]>(search->exts).reset();
    // The library makes the record with new; the program shares its heap.
    delete search;
}

} // namespace kestrum
