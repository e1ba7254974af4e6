#include "run/core/collect.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "run/core/metrics.h"

namespace kestrum {

namespace {

// Remembers the current directory and goes back to it when it goes out of
// scope; the library's directory search changes it.
class CurrentDirectoryKeeper {
public:
    CurrentDirectoryKeeper() {
        std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
        if (cwd)
            saved_ = cwd.get();
    }
    ~CurrentDirectoryKeeper() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
            // The old directory is gone; nothing better can be done.
        }
    }
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
    CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

private:
    std::string saved_;
};

} // namespace

std::unique_ptr<char[]> searchTextBuffer(std::string_view text) {
    auto buffer = std::make_unique<char[]>(text.size() + 2);
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = '\0';
    buffer[text.size() + 1] = '\0';
    return buffer;
}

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
    auto pathBuffer = searchTextBuffer(path);
    auto extsBuffer = searchTextBuffer(exts);
    std::unique_ptr<mtrc_search> search(
        mtrc_file_NewSearch(pathBuffer.get(), extsBuffer.get(), subdirs ? 1 : 0));
    std::vector<FileRecord*> taken;
    result.status = runSearch(search.get(), taken);
    result.path = pathBuffer.get();
    result.files.reserve(taken.size());
    for (FileRecord* record : taken) {
        result.files.push_back(FoundFile{record->path ? record->path : "", record->size});
        mtrc_file_ReleaseRecord(record);
    }
    // Records a failed or empty search may have left on the list.
    if (search) {
        while (FileRecord* record = search->files) {
            search->files = record->next;
            mtrc_file_ReleaseRecord(record);
        }
    }
    return result;
}

int FolderLister::list(const std::string& dir, std::uint64_t& device, std::uint64_t& inode,
                       std::vector<Entry>& entries) const {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return errno;
    struct stat st {};
    if (::fstat(::dirfd(d), &st) != 0) {
        const int error = errno;
        ::closedir(d);
        return error;
    }
    device = st.st_dev;
    inode = st.st_ino;
    errno = 0;
    while (const struct dirent* e = ::readdir(d)) {
        // Only what may be a folder needs a look through the link; regular
        // files, the bulk of every tree, do not.
        if (e->d_name[0] == '.' || e->d_type == DT_REG)
            continue;
        if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            entries.push_back(Entry{e->d_name, true, static_cast<std::uint64_t>(st.st_dev),
                                    static_cast<std::uint64_t>(st.st_ino)});
    }
    ::closedir(d);
    return 0;
}

const FolderLister& systemFolderLister() {
    static const FolderLister lister;
    return lister;
}

namespace {

struct FolderWalk {
    const FolderLister& lister;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> inside; // outermost first
    std::vector<LeftOutFolder> leftOut;

    void walk(std::string& dir, bool top) {
        std::uint64_t device = 0, inode = 0;
        std::vector<FolderLister::Entry> entries;
        if (const int error = lister.list(dir, device, inode, entries); error != 0) {
            if (!top)
                leftOut.push_back(LeftOutFolder{dir, error});
            return;
        }
        inside.emplace_back(device, inode);
        const std::size_t base = dir.size();
        for (const FolderLister::Entry& entry : entries) {
            if (entry.name.empty() || entry.name.front() == '.' || !entry.isDirectory)
                continue;
            bool loop = false;
            for (const auto& [d, i] : inside)
                loop = loop || (d == entry.device && i == entry.inode);
            if (loop)
                continue;
            dir.resize(base);
            dir += entry.name;
            dir += kSeparator;
            walk(dir, false);
        }
        dir.resize(base);
        inside.pop_back();
    }
};

} // namespace

std::vector<LeftOutFolder> unlistedFolders(const std::string& dir, const FolderLister& lister) {
    FolderWalk walk{lister, {}, {}};
    std::string path = dir;
    if (!isDirectorySource(path))
        path += kSeparator;
    walk.walk(path, true);
    return std::move(walk.leftOut);
}

std::string foundFilesText(int count) {
    return "found " + decimal(count) + " files meeting extensions.\n";
}

} // namespace kestrum
