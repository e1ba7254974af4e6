/*
 * Opens a path without blocking, accepts it only when fstat shows a regular file, then reads it
 * whole into a string under a byte limit, growing the buffer when the file turns out longer than
 * its stat size. The object owns its descriptor from a successful open until destruction, and
 * keeps the last reason for failure in error_, which readInputFile copies out. readFailure repeats
 * the open and a full read to name the reason a file could not be analysed.
 */
#include "run/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace kestrum {

InputFile::~InputFile() {
    if (fd_ >= 0)
        fs_->close(fd_);
}

// A second open closes the descriptor already held, so reusing the object does not leak it; on any
// failure below, fd_ stays -1.
bool InputFile::open(const std::string& path) {
    if (fd_ >= 0) {
        fs_->close(fd_);
        fd_ = -1;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = fs_->open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fs_->fstat(fd, &st) != 0) {
        // The reason is taken before close, which may overwrite errno.
        error_ = std::strerror(errno);
        fs_->close(fd);
        return false;
    }
    switch (kindOfMode(st.st_mode)) {
    case PathKind::RegularFile: break;
    case PathKind::Directory:
        // As the analyzer sees it: a directory is a file that cannot be read.
        error_ = std::strerror(EISDIR);
        fs_->close(fd);
        return false;
    default:
        error_ = kNotRegularFile;
        fs_->close(fd);
        return false;
    }
    // Only a file known to be regular gets its blocking mode back, so later reads wait for data as
    // usual.
    fs_->setBlocking(fd);
    fd_ = fd;
    size_ = st.st_size;
    error_.clear();
    return true;
}

bool InputFile::readAll(std::size_t limit, std::string& contents) {
    contents.clear();
    if (fd_ < 0)
        return false;
    if (size_ > 0 && static_cast<std::uint64_t>(size_) > limit) {
        error_ = tooLargeText(limit);
        return false;
    }
    try {
        // One more byte than the limit tells a file that grew past it.
        std::size_t want = static_cast<std::size_t>(size_ > 0 ? size_ : 0) + 1;
        // Example: size 4 and limit 10 give a 5-byte buffer; reading 4 bytes and then 0 ends with
        // no resize. If the file has grown, the full buffer grows to min(5*2+4096, 11) = 11, and
        // filling all 11 bytes exceeds the limit.
        contents.resize(std::min(want, limit + 1));
        std::size_t got = 0;
        for (;;) {
            if (got == contents.size()) {
                if (got > limit) {
                    error_ = tooLargeText(limit);
                    contents.clear();
                    return false;
                }
                contents.resize(std::min(got * 2 + 4096, limit + 1));
            }
            const ssize_t n = fs_->read(fd_, contents.data() + got, contents.size() - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error_ = std::strerror(errno);
                contents.clear();
                return false;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        contents.resize(got);
    } catch (const std::bad_alloc&) {
        // Shrinking as well as clearing hands the partial buffer's memory back before the failure
        // is reported.
        contents.clear();
        contents.shrink_to_fit();
        error_ = kOutOfMemory;
        return false;
    }
    return true;
}

bool readInputFile(const std::string& path, std::size_t limit, std::string& contents,
                   std::string& error) {
    contents.clear();
    InputFile file;
    if (!file.open(path) || !file.readAll(limit, contents)) {
        error = file.error();
        return false;
    }
    return true;
}

// Whole MiB, rounded down: a limit of 1.5 MiB reads as 1, and a limit under 1 MiB as 0.
std::string tooLargeText(std::size_t limit) {
    return "file too large (over " + std::to_string(limit >> 20) + " MiB)";
}

std::string readFailure(const std::string& path) {
    InputFile file;
    if (!file.open(path))
        return file.error();
    if (file.size() > INT_MAX)
        return kTooLargeForAnalysis;
    // The file opens and fits: the read itself failed, or memory ran out.
    constexpr std::size_t kChunk = 1 << 20;
    // nothrow: a failed allocation here becomes the out of memory text instead of an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    if (!buffer)
        return kOutOfMemory;
    // The data is thrown away; only whether reading to the end succeeds matters. Reaching end of
    // file without an error leaves memory as the remaining cause.
    for (;;) {
        const ssize_t n = systemFileSystem().read(file.descriptor(), buffer.get(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::strerror(errno);
        if (n == 0)
            return kOutOfMemory;
    }
}

} // namespace kestrum
