#include "run/core/collect.h"

#include "run/core/metrics.h"
#include "run/core/search_record.h"

namespace kestrum {

namespace {

// Remembers the current directory and goes back to it when it goes out of
// scope; the library's directory search changes it.
class CurrentDirectoryKeeper {
public:
    explicit CurrentDirectoryKeeper(const FileSystem& fs = systemFileSystem())
        : fs_(fs), saved_(currentDirectory(fs)) {}
    ~CurrentDirectoryKeeper() {
        if (!saved_.empty() && fs_.chdir(saved_.c_str()) != 0) {
            // The old directory is gone; nothing better can be done.
        }
    }
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
    CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

private:
    const FileSystem& fs_;
    std::string saved_;
};

} // namespace

SearchStatus runSearch(mtrc_search* search, std::vector<FileRecord*>& taken) {
    if (!search || !search->path)
        return SearchStatus::Failed;
    int found;
    {
        CurrentDirectoryKeeper keeper;
        found = isDirectorySource(search->path) ? mtrc_file_FindByExt(search)
                                                : mtrc_file_GetFromDSP(search);
    }
    if (found < 0)
        return SearchStatus::Failed;
    if (found == 0)
        return SearchStatus::NoFiles;
    while (FileRecord* record = search->files) {
        search->files = record->next;
        record->next = nullptr;
        taken.push_back(record);
    }
    return SearchStatus::Found;
}

SourceFiles searchSource(std::string_view path, std::string_view exts, bool subdirs) {
    SourceFiles result;
    const SearchHandle search(newSearch(path, exts, subdirs ? 1 : 0));
    std::vector<FileRecord*> taken;
    result.status = runSearch(search.get(), taken);
    result.path = search ? std::string(search->path) : std::string(path);
    result.files.reserve(taken.size());
    for (FileRecord* record : taken) {
        const FileRecordHandle owned(record);
        result.files.push_back(FoundFile{record->path ? record->path : "", record->size});
    }
    // The handle releases whatever a failed or empty search left on the list.
    return result;
}

std::string foundFilesText(int count) {
    return "found " + decimal(count) + " files meeting extensions.\n";
}

} // namespace kestrum
