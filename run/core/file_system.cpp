/*
 * Each FileSystem method forwards its arguments unchanged to the POSIX call of the same name and
 * returns its result. The path-kind helpers build on stat through a caller-chosen FileSystem, so a
 * test double's stat decides what they report. systemFileSystem hands out the one shared instance
 * used by default.
 */
#include "run/core/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kestrum {

int FileSystem::access(const char* path, int mode) const {
    return ::access(path, mode);
}

int FileSystem::open(const char* path, int flags, mode_t mode) const {
    return ::open(path, flags, mode);
}

int FileSystem::close(int fd) const {
    return ::close(fd);
}

ssize_t FileSystem::read(int fd, void* buffer, std::size_t size) const {
    return ::read(fd, buffer, size);
}

ssize_t FileSystem::write(int fd, const void* data, std::size_t size) const {
    return ::write(fd, data, size);
}

int FileSystem::fsync(int fd) const {
    return ::fsync(fd);
}

int FileSystem::fstat(int fd, struct stat* st) const {
    return ::fstat(fd, st);
}

int FileSystem::stat(const char* path, struct stat* st) const {
    return ::stat(path, st);
}

int FileSystem::lstat(const char* path, struct stat* st) const {
    return ::lstat(path, st);
}

ssize_t FileSystem::readlink(const char* path, char* buffer, std::size_t size) const {
    return ::readlink(path, buffer, size);
}

int FileSystem::fchmod(int fd, mode_t mode) const {
    return ::fchmod(fd, mode);
}

int FileSystem::fchown(int fd, uid_t owner, gid_t group) const {
    return ::fchown(fd, owner, group);
}

int FileSystem::setBlocking(int fd) const {
    // F_GETFL comes first so that only O_NONBLOCK is cleared and every other status flag is kept;
    // if it fails, its negative result is returned and F_SETFL is never tried.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? flags : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int FileSystem::rename(const char* from, const char* to) const {
    return ::rename(from, to);
}

int FileSystem::unlink(const char* path) const {
    return ::unlink(path);
}

char* FileSystem::getcwd(char* buffer, std::size_t size) const {
    return ::getcwd(buffer, size);
}

int FileSystem::chdir(const char* path) const {
    return ::chdir(path);
}

// Any mode that is neither regular nor a directory maps to Other, including a link's own mode from
// lstat.
PathKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return PathKind::RegularFile;
    if (S_ISDIR(mode))
        return PathKind::Directory;
    return PathKind::Other;
}

PathKind pathKind(const std::string& path, const FileSystem& fs) {
    struct stat st {};
    // Every stat failure gives None, whatever errno says.
    if (fs.stat(path.c_str(), &st) != 0)
        return PathKind::None;
    return kindOfMode(st.st_mode);
}

bool isRegularFile(const std::string& path, const FileSystem& fs) {
    return pathKind(path, fs) == PathKind::RegularFile;
}

const FileSystem& systemFileSystem() {
    // A function-local static is built once, thread-safely, on the first call and lives until
    // exit, so the returned reference never dangles.
    static const FileSystem system;
    return system;
}

} // namespace kestrum
