// The directory search by extensions.
//
// Rules of the walk of a directory D (an absolute path ending with the
// separator):
//  1. Every entry of D is examined, the first one included; a directory that
//     cannot be listed yields no entries.
//  2. An entry whose name begins with a dot is skipped: "." and "..", and
//     every other hidden name.
//  3. A directory (or a symbolic link to one), when subdirectories are
//     wanted, is walked at once, before the next entry of D, unless it is one
//     of the directories the walk is already inside (same device and inode):
//     a loop, through a link or a mount, is never followed.
//  4. Anything else, a directory included when subdirectories are not
//     wanted, is tested against every extension in list order; each match
//     puts a record of D + name in front of the list, with the size of the
//     file, or 0 when it does not open (a directory never does).
#include <array>
#include <new>
#include <vector>

#include "extlist.h"
#include "search.h"

namespace tarnel {

void prependRecord(FileRecord*& list, const std::string& path, int size) {
    char* text = new char[path.size() + 1];
    path.copy(text, path.size());
    text[path.size()] = '\0';
    try {
        list = new FileRecord{text, size, list};
    } catch (...) {
        delete[] text;
        throw;
    }
}

FileRecord* releaseRecords(FileRecord* list, FileRecord* stop) {
    while (list && list != stop) {
        FileRecord* next = list->next;
        delete[] list->path;
        delete list;
        list = next;
    }
    return stop;
}

namespace {

struct Walk {
    Walk(const FileSystem& fs, const std::vector<std::string>& exts, bool subdirs,
         WalkVisitor& visitor)
        : fs(fs), exts(exts), subdirs(subdirs), visitor(visitor) {
        for (const std::string& ext : exts)
            endsExtension[static_cast<unsigned char>(ext.back())] = true;
    }

    const FileSystem& fs;
    const std::vector<std::string>& exts;
    bool subdirs;
    WalkVisitor& visitor;
    std::vector<FileId> inside; // the directories the walk is in, outermost first
    // The last bytes of the extensions (upper case, as the list holds them):
    // a name ending otherwise matches none, and most of a tree's names are
    // asked about no further.
    std::array<bool, 256> endsExtension{};
};

void walkDirectory(Walk& walk, std::string& dir) {
    if (!walk.visitor.enterDirectory(dir))
        return;
    FileId self;
    std::vector<DirEntry> entries;
    if (!walk.fs.listDirectory(dir, self, entries)) {
        walk.visitor.unlistable(dir);
        return;
    }
    // The entry that led here named the directory as its listing saw it; a
    // directory that a file system is mounted on (a bind mount of a folder
    // above, say) is only known for what it is once open.
    if (self != FileId{})
        for (const FileId& id : walk.inside)
            if (id == self)
                return;
    if (!walk.visitor.listed(dir, entries))
        return;
    walk.inside.push_back(self);
    const std::size_t base = dir.size();
    for (const DirEntry& entry : entries) {
        if (entry.name.empty() || entry.name.front() == '.')
            continue;
        dir.resize(base);
        dir += entry.name;
        if (entry.isDirectory && walk.subdirs) {
            bool loop = false;
            for (const FileId& id : walk.inside)
                loop = loop || id == entry.id;
            if (!loop) {
                dir += kPathSeparator;
                walkDirectory(walk, dir);
            }
            continue;
        }
        const char last = upperAscii(entry.name.back());
        if (!walk.endsExtension[static_cast<unsigned char>(last)])
            continue;
        for (const std::string& ext : walk.exts) {
            if (ext.back() == last && hasExtension(entry.name, ext))
                walk.visitor.file(dir, entry.id);
        }
    }
    dir.resize(base);
    walk.inside.pop_back();
}

// The directory search: every matching file becomes a record in front of
// the list, with its size, or 0 when it does not open (a directory never
// does). A file matching several extensions is opened once.
class SearchVisitor final : public WalkVisitor {
public:
    SearchVisitor(const FileSystem& fs, FileRecord*& files) : m_fs(fs), m_files(files) {}

    void file(const std::string& path, const FileId&) override {
        if (path != m_lastPath) {
            openedFileSize(m_fs, path.c_str(), m_lastSize);
            m_lastPath = path;
        }
        prependRecord(m_files, path, m_lastSize);
        ++m_added;
    }

    int added() const { return m_added; }

private:
    const FileSystem& m_fs;
    FileRecord*& m_files;
    std::string m_lastPath;
    int m_lastSize = 0;
    int m_added = 0;
};

} // namespace

void walkDirectoryTree(const FileSystem& fs, const std::string& dir,
                       const std::vector<std::string>& exts, bool subdirs, WalkVisitor& visitor) {
    Walk walk(fs, exts, subdirs, visitor);
    std::string path = dir;
    walkDirectory(walk, path);
}

int findByExt(const FileSystem& fs, mtrc_search* search) {
    if (!search)
        return -1;
    std::string dir;
    if (!checkDirectorySource(fs, search->path, search->exts, dir))
        return -1;
    FileRecord* const before = search->files;
    try {
        const std::vector<std::string> exts = splitExtensions(search->exts);
        SearchVisitor visitor(fs, search->files);
        walkDirectoryTree(fs, dir, exts, search->subdirs != 0, visitor);
        const int added = visitor.added();
        if (added > 0)
            search->count = added;
        return added;
    } catch (const std::bad_alloc&) {
        // Out of memory half way: take back what this search added, so the
        // list is as it was, and report the search as failed.
        search->files = releaseRecords(search->files, before);
        return -1;
    }
}

} // namespace tarnel
