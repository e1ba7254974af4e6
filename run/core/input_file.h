// The one way the command line and the core open a file for reading: never
// waiting on a FIFO or a device, refusing anything that is not a regular
// file, and bounding what a project or list file may hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "run/core/file_system.h"

namespace kestrum {

// What a project file or a list file may hold at most.
inline constexpr std::size_t kListFileLimit = std::size_t{64} << 20;

inline constexpr const char* kNotRegularFile = "not a regular file";
inline constexpr const char* kTooLargeForAnalysis = "file too large (over 2 GiB)";
inline constexpr const char* kOutOfMemory = "out of memory";

// An open regular file. Opening does not block (a FIFO without a writer or a
// device would otherwise hold the caller forever); once the file is known to
// be regular, reads block as usual.
class InputFile {
public:
    // Reads through `fs`, which must outlive the object.
    explicit InputFile(const FileSystem& fs = systemFileSystem()) : fs_(&fs) {}
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path`; false with error() set to the system's reason or to
    // "not a regular file".
    bool open(const std::string& path);

    // Reads the whole file into `contents`, refusing more than `limit` bytes
    // (the file may grow while it is read); false with error() set.
    bool readAll(std::size_t limit, std::string& contents);

    int descriptor() const { return fd_; }
    std::int64_t size() const { return size_; }
    const std::string& error() const { return error_; }

private:
    const FileSystem* fs_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::string error_;
};

// Reads the whole regular file `path` of at most `limit` bytes; false with
// `error` set ("not a regular file", "file too large (over 64 MiB)", "out of
// memory" or the system's reason).
bool readInputFile(const std::string& path, std::size_t limit, std::string& contents,
                   std::string& error);

// "file too large (over 64 MiB)" for a limit of 64 MiB.
std::string tooLargeText(std::size_t limit);

// Why the analyzer could not read `path`: the system's reason for not opening
// it, "not a regular file", "file too large (over 2 GiB)", the reason of a
// failing read, or, when the file reads well, "out of memory".
std::string readFailure(const std::string& path);

} // namespace kestrum
