// Writing an output file without harming what the name points at. A regular
// file (or a name that does not exist yet) is replaced in one step by a
// temporary file written beside it, which takes over the old file's
// permission bits (and its owner, when the process may set it); a symbolic
// link is followed and its target written that way; anything else (a device,
// a FIFO, a terminal) is written straight and never replaced. Every write and
// the final close are checked.
#pragma once

#include <string>
#include <string_view>

#include "run/core/file_system.h"

namespace kestrum {

class OutputFile {
public:
    // Writes through `fs`, which must outlive the object.
    explicit OutputFile(const FileSystem& fs = systemFileSystem()) : fs_(&fs) {}
    // Removes the temporary file of an output that was not committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares writing to `path`: creates the temporary file, or opens the
    // device or FIFO (without waiting for a reader: a FIFO nobody reads is
    // an error). False with error() set.
    bool open(const std::string& path);

    // Appends `data`; false with error() set.
    bool write(std::string_view data);

    // Finishes: a replaced file is flushed to the disk, closed and renamed
    // over the target; a device is closed. False with error() set, and then
    // the target is as it was.
    bool commit();

    // True when the target is replaced rather than written straight.
    bool replaces() const { return replacing_; }
    // The file that is written: `path` with its links followed.
    const std::string& target() const { return target_; }
    // Why the last step failed, in a few words.
    const std::string& error() const { return error_; }

private:
    void abandon();
    bool fail(const char* what, int error);

    const FileSystem* fs_;
    std::string target_;
    std::string temp_;
    int slot_ = -1; // the temporary file's place among those removed on a signal
    int fd_ = -1;
    bool replacing_ = false;
    std::string error_;
};

// Writes all of `data` to `fd`, going on after short writes and interrupted
// calls. Returns 0, or the system's error number.
int writeAll(int fd, std::string_view data, const FileSystem& fs = systemFileSystem());

// Follows the symbolic links of `path` (relative targets are taken from the
// link's folder) and returns the final name, which need not exist; false with
// `error` set on a link loop or a failing look-up.
bool followLinks(const std::string& path, std::string& target, int& error,
                 const FileSystem& fs = systemFileSystem());

// Temporary files that a SIGINT, SIGTERM or SIGHUP removes before the process
// ends as the signal's default action would end it. Registering installs
// the handlers once, for each of the signals that is neither ignored nor
// handled by someone else. Returns the slot, or -1 when every slot is busy
// or the name is too long (the file is then simply not removed on a signal).
int registerTemporary(const std::string& path);
void unregisterTemporary(int slot);

} // namespace kestrum
