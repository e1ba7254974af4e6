// Internal entry points behind the exported functions. Each takes the file
// layer to use, so that the tests can run them over a file system that fails
// on purpose; the exported functions pass the POSIX one.
#pragma once

#include <string>
#include <vector>

#include "filelayer.h"
#include "tarnel.h"

namespace tarnel {

// mtrc_code_Analyze over the given file layer.
mtrc_lines* analyzeFile(const FileSystem& fs, const char* path, int language, bool wantFunctions,
                        bool wantClasses);

// mtrc_file_FindByExt over the given file layer.
int findByExt(const FileSystem& fs, mtrc_search* search);

// What the directory walk meets, in walk order. The directory search is one
// visitor; the command line is another, which prunes folders and takes files
// without opening them.
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // A directory the walk is about to enter (absolute, separator-ended), the
    // starting one included; false leaves it and everything below it out.
    virtual bool enterDirectory(const std::string& dir) {
        (void)dir;
        return true;
    }
    // A directory that could not be listed: the walk yields nothing from it.
    virtual void unlistable(const std::string& dir) { (void)dir; }
    // A directory the walk has listed, with every entry the listing gave
    // (hidden ones included), before any of them is looked at; false leaves
    // it and everything below it out. A visitor that decides by what a
    // folder holds learns it here without a look of its own.
    virtual bool listed(const std::string& dir, const std::vector<DirEntry>& entries) {
        (void)dir;
        (void)entries;
        return true;
    }
    // A file whose name ends with an extension of the list, once for each
    // extension it matches. `id` identifies the file (the target of a link),
    // or is all zero when the listing did not tell.
    virtual void file(const std::string& path, const FileId& id) = 0;
};

// Walks the directory `dir` (absolute, separator-ended) by the rules of the
// directory search, for the upper-case extensions `exts`.
void walkDirectoryTree(const FileSystem& fs, const std::string& dir,
                       const std::vector<std::string>& exts, bool subdirs, WalkVisitor& visitor);

// mtrc_file_GetFromDSP over the given file layer.
int getFromDsp(const FileSystem& fs, mtrc_search* search);

// Lists the files a Visual Basic project file (.vbp) names, as getFromDsp
// does for a .dsp: the same checks, path joining and letter-case lookup.
// Internal: the command line reads .vbp sources with it.
int getFromVbp(const FileSystem& fs, mtrc_search* search);

// Makes a record with a new copy of `path` and puts it in front of `*list`.
void prependRecord(FileRecord*& list, const std::string& path, int size);

// Releases the records of `list` up to, not including, `stop`, with their
// paths, and returns `stop`.
FileRecord* releaseRecords(FileRecord* list, FileRecord* stop = nullptr);

} // namespace tarnel
