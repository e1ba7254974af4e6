// The POSIX file layer and the whole-file reader built on it.
#include "filelayer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel {

unsigned char* FileSystem::allocate(std::size_t bytes) const {
    return new (std::nothrow) unsigned char[bytes];
}

void FileSystem::release(unsigned char* block) const {
    delete[] block;
}

int FileSystem::openSized(const char* path, std::int64_t& size, bool& sized) const {
    const int handle = open(path);
    sized = handle >= 0 && this->size(handle, size);
    return handle;
}

namespace {

// Asks the system to back the whole 2 MiB pages inside a block of memory
// with large pages: one page fault for each instead of 512, for a block
// that is written through from one end to the other again and again (a
// thread's file block). Pages are still only taken as touched.
void adviseLargePages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
    // Only a hint: where the system has no large pages to give, the small
    // ones serve as before.
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Each thread keeps the block of the last file it read and reads the next
// file into it: a fresh block for every file costs a page fault for every
// page of it, which for source files is as much work as the analysis. The
// block is made once at the limit's size and never grows: the system backs
// its pages only as a file is first read into them, so a thread that reads
// small files holds little, and a run of ever larger files touches each
// page once instead of again in every larger block. Files above the limit
// get a block of their own, so a single huge file does not stay in memory.
// The sanitizer build gives every file a block of its exact size, so a read
// past the end of a file is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kReusedBlockLimit = 0;
#else
constexpr std::size_t kReusedBlockLimit = std::size_t{16} << 20;
#endif

struct ReusedBlock {
    std::unique_ptr<unsigned char[]> data;
    bool inUse = false;
};

ReusedBlock& threadBlock() {
    thread_local ReusedBlock block;
    return block;
}

// One entry of a listing of the open directory `fd`, whose own identity is
// `self`.
DirEntry entryOf(int fd, const FileId& self, const char* name, unsigned char type,
                 std::uint64_t inode) {
    DirEntry entry;
    entry.name = name;
    if (entry.name == "." || entry.name == "..") {
        // The directory itself and its parent: no look needed (the parent's
        // identity is left unknown; no walk follows it).
        entry.isDirectory = true;
        if (entry.name == ".")
            entry.id = self;
    } else if (type == DT_REG || type == DT_DIR) {
        // Regular files and directories need no further look: the listing
        // names their inode, on the directory's device. (A directory that
        // another file system is mounted on shows the inode beneath the
        // mount: the walk checks each directory's own identity once it has
        // it open, so a loop through a mount is still seen.)
        entry.isDirectory = type == DT_DIR;
        entry.id = {self.device, inode};
    } else if (struct stat st; ::fstatat(fd, name, &st, 0) == 0) {
        // Anything else may be a directory, a link to one above all: it is
        // looked at through the link.
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    return entry;
}

class PosixFileSystem final : public FileSystem {
public:
    unsigned char* allocate(std::size_t bytes) const override {
        ReusedBlock& block = threadBlock();
        if (bytes > kReusedBlockLimit || block.inUse)
            return FileSystem::allocate(bytes);
        if (!block.data) {
            // Not initialised: no page is touched before a file is read in.
            block.data.reset(new (std::nothrow) unsigned char[kReusedBlockLimit]);
            if (!block.data)
                return FileSystem::allocate(bytes);
            adviseLargePages(block.data.get(), kReusedBlockLimit);
        }
        block.inUse = true;
        return block.data.get();
    }

    void release(unsigned char* data) const override {
        ReusedBlock& block = threadBlock();
        if (data != nullptr && data == block.data.get()) {
            block.inUse = false;
            return;
        }
        FileSystem::release(data);
    }

    int open(const char* path) const override {
        std::int64_t size = 0;
        bool sized = false;
        return openSized(path, size, sized);
    }

    int openSized(const char* path, std::int64_t& size, bool& sized) const override {
        // O_NONBLOCK so that opening a FIFO cannot wait for a writer; the
        // type test below then turns it away.
        sized = false;
        int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return -1;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return -1;
        }
        size = st.st_size;
        sized = true;
        return fd;
    }

    bool size(int handle, std::int64_t& size) const override {
        struct stat st;
        if (::fstat(handle, &st) != 0)
            return false;
        size = st.st_size;
        return true;
    }

    bool read(int handle, void* buffer, std::size_t want, std::size_t& got) const override {
        // One request for the whole size; the loop only continues where the
        // system hands a large read over in parts.
        got = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (got < want) {
            ssize_t n = ::pread(handle, out + got, want - got, static_cast<off_t>(got));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    void close(int handle) const override { ::close(handle); }

    // The listing is read with getdents64 into a buffer of its own: the
    // directory stream of the C library asks for the directory's status once
    // more when it opens, which a walk of thousands of folders pays for
    // every one of them.
    bool listDirectory(const std::string& path, FileId& self,
                       std::vector<DirEntry>& entries) const override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        self = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        alignas(struct dirent64) char buffer[32768];
        for (;;) {
            const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
            if (got <= 0) // the end, or an error that ends the listing as it stands
                break;
            // Room for as many entries as the piece can hold (a record is at
            // least 24 bytes), so the list grows at most once for each piece.
            entries.reserve(entries.size() + static_cast<std::size_t>(got) / 24);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
                if (e->d_reclen == 0) // never from a sound system; would loop for ever
                    break;
                at += e->d_reclen;
                entries.push_back(entryOf(fd, self, e->d_name, e->d_type, e->d_ino));
            }
        }
        ::close(fd);
        return true;
    }

    bool changeDirectory(const char* path) const override { return ::chdir(path) == 0; }

    bool currentDirectory(std::string& path) const override {
        std::vector<char> buffer(256);
        for (;;) {
            if (::getcwd(buffer.data(), buffer.size())) {
                path = buffer.data();
                return true;
            }
            if (errno != ERANGE || buffer.size() > (1u << 20))
                return false;
            buffer.resize(buffer.size() * 2);
        }
    }
};

} // namespace

const FileSystem& posixFileSystem() {
    static const PosixFileSystem fs;
    return fs;
}

WholeFile::WholeFile(const FileSystem& fs, const char* path) : m_fs(fs) {
    std::int64_t size = 0;
    bool sized = false;
    OpenFile file(fs, path, size, sized);
    if (!file.isOpen() || !sized || size < 0 || size > kMaxSize)
        return;
    const auto bytes = static_cast<std::size_t>(size);
    // An empty file still gets a block, so that data() is never null when ok.
    m_data = fs.allocate(std::max<std::size_t>(bytes, 1));
    if (!m_data)
        return;
    std::size_t got = 0;
    if (!fs.read(file.handle(), m_data, bytes, got)) {
        fs.release(m_data);
        m_data = nullptr;
        return;
    }
    m_size = std::min(got, bytes);
    m_ok = true;
}

WholeFile::~WholeFile() {
    if (m_data)
        m_fs.release(m_data);
}

bool openedFileSize(const FileSystem& fs, const char* path, int& size) {
    size = 0;
    std::int64_t bytes = 0;
    bool sized = false;
    OpenFile file(fs, path, bytes, sized);
    if (!file.isOpen())
        return false;
    if (sized && bytes > 0)
        size = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
    return true;
}

} // namespace tarnel
