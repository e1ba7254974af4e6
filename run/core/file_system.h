// The system calls the core makes on files, behind one small interface: the
// file writer and the file reader go through it, so that a test can put a
// double in its place that fails a chosen call (a process that runs as root
// cannot be refused a write by permissions). Each function behaves as the
// system call of its name: a result of -1 with errno set on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace kestrum {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int open(const char* path, int flags, mode_t mode = 0) const;
    virtual int close(int fd) const;
    virtual ssize_t read(int fd, void* buffer, std::size_t size) const;
    virtual ssize_t write(int fd, const void* data, std::size_t size) const;
    virtual int fsync(int fd) const;
    virtual int fstat(int fd, struct stat* st) const;
    virtual int stat(const char* path, struct stat* st) const;
    virtual int lstat(const char* path, struct stat* st) const;
    virtual ssize_t readlink(const char* path, char* buffer, std::size_t size) const;
    virtual int fchmod(int fd, mode_t mode) const;
    virtual int fchown(int fd, uid_t owner, gid_t group) const;
    // Clears O_NONBLOCK of an open descriptor; the result of fcntl.
    virtual int setBlocking(int fd) const;
    virtual int rename(const char* from, const char* to) const;
    virtual int access(const char* path, int mode) const;
    virtual int unlink(const char* path) const;
    virtual char* getcwd(char* buffer, std::size_t size) const;
    virtual int chdir(const char* path) const;
};

// The system's own calls.
const FileSystem& systemFileSystem();

// What a path names, as far as reading it goes. Only a regular file is read:
// a FIFO or a device could hold the reader forever, and a directory reads as
// nothing.
enum class PathKind {
    None, // nothing can be reached there (missing, a dangling link, no permission)
    Directory,
    RegularFile,
    Other, // a FIFO, a device or a socket
};

// The kind of a file of this mode (st_mode of stat or fstat).
PathKind kindOfMode(mode_t mode);

// The kind of what `path` names, links followed. The path is never opened,
// so nothing waits, whatever it names.
PathKind pathKind(const std::string& path, const FileSystem& fs = systemFileSystem());

// True when `path` names a regular file (links followed), without opening it.
bool isRegularFile(const std::string& path, const FileSystem& fs = systemFileSystem());

} // namespace kestrum
