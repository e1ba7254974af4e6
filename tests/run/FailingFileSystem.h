// A file system for tests that fails one kind of call with a chosen error
// and otherwise does what the system does: a write refused by permissions,
// a full disk or a failing rename, also for a process that runs as root.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "run/core/file_system.h"

class FailingFileSystem : public kestrum::FileSystem {
public:
    enum class Call {
        None,       // nothing fails
        CreateFile, // opening with O_CREAT: a new file cannot be made
        OpenRead,   // opening for reading
        Write,      // every write
        Fsync,      // flushing to the disk
        Close,      // closing (the descriptor is closed all the same)
        Rename,     // putting the new file in place
        Access,     // asking whether an existing file may be written
    };

    FailingFileSystem(Call call, int error) : call_(call), error_(error) {}

    int open(const char* path, int flags, mode_t mode) const override {
        const bool create = (flags & O_CREAT) != 0;
        const bool reading = (flags & O_ACCMODE) == O_RDONLY && (flags & O_DIRECTORY) == 0;
        if ((call_ == Call::CreateFile && create) || (call_ == Call::OpenRead && reading))
            return fail();
        return FileSystem::open(path, flags, mode);
    }
    ssize_t write(int fd, const void* data, std::size_t size) const override {
        return call_ == Call::Write ? fail() : FileSystem::write(fd, data, size);
    }
    int fsync(int fd) const override {
        return call_ == Call::Fsync ? fail() : FileSystem::fsync(fd);
    }
    int close(int fd) const override {
        const int result = FileSystem::close(fd);
        return call_ == Call::Close ? fail() : result;
    }
    int access(const char* path, int mode) const override {
        return call_ == Call::Access ? fail() : FileSystem::access(path, mode);
    }
    int rename(const char* from, const char* to) const override {
        return call_ == Call::Rename ? fail() : FileSystem::rename(from, to);
    }

private:
    int fail() const {
        errno = error_;
        return -1;
    }

    Call call_;
    int error_;
};
