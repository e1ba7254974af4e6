#include "run/core/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <random>

namespace kestrum {

namespace {

// The registry of temporary files. The signal handler may only use
// async-signal-safe calls, so names live in fixed buffers and each slot's
// state is a lock-free atomic: 0 free, 1 being filled or emptied, 2 armed.
constexpr int kSlots = 16;
constexpr std::size_t kSlotBytes = 4352;
std::atomic<int> g_slotState[kSlots];
char g_slotPath[kSlots][kSlotBytes];
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndDie(int sig) {
    const int savedErrno = errno;
    for (int i = 0; i < kSlots; ++i)
        if (g_slotState[i].load() == 2)
            ::unlink(g_slotPath[i]);
    // Ends the process as the signal would have without the handler: the
    // signal is blocked while the handler runs and arrives when it returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    errno = savedErrno;
}

void installHandlers() {
    for (const int sig : kRemovingSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0)
            continue;
        // An ignored signal stays ignored (nohup, background jobs), and a
        // handler someone else installed is left alone.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL)
            continue;
        if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction != nullptr)
            continue;
        struct sigaction act {};
        act.sa_handler = removeTemporariesAndDie;
        sigemptyset(&act.sa_mask);
        for (const int other : kRemovingSignals)
            sigaddset(&act.sa_mask, other);
        act.sa_flags = SA_RESTART;
        ::sigaction(sig, &act, nullptr);
    }
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string randomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}() ^
                                        static_cast<std::uint64_t>(::getpid())};
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kLetters[engine() % (sizeof kLetters - 1)];
    return suffix;
}

} // namespace

int registerTemporary(const std::string& path) {
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    if (path.size() >= kSlotBytes)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!g_slotState[i].compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(g_slotPath[i], path.c_str(), path.size() + 1);
        g_slotState[i].store(2);
        return i;
    }
    return -1;
}

void unregisterTemporary(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    g_slotState[slot].store(1);
    g_slotPath[slot][0] = '\0';
    g_slotState[slot].store(0);
}

int writeAll(int fd, std::string_view data, const FileSystem& fs) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = fs.write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool followLinks(const std::string& path, std::string& target, int& error, const FileSystem& fs) {
    target = path;
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (fs.lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return true; // a new name
            error = errno;
            return false;
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = fs.readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        if (static_cast<std::size_t>(n) >= link.size()) {
            // The link changed while it was read: look again.
            continue;
        }
        link.resize(static_cast<std::size_t>(n));
        target = !link.empty() && link[0] == '/' ? link : folderOf(target) + "/" + link;
    }
    error = ELOOP;
    return false;
}

OutputFile::~OutputFile() {
    abandon();
}

void OutputFile::abandon() {
    if (fd_ >= 0) {
        fs_->close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        fs_->unlink(temp_.c_str());
        temp_.clear();
    }
    unregisterTemporary(slot_);
    slot_ = -1;
}

bool OutputFile::fail(const char* what, int error) {
    error_ = what;
    if (error != 0) {
        if (!error_.empty())
            error_ += ": ";
        error_ += std::strerror(error);
    }
    abandon();
    return false;
}

bool OutputFile::open(const std::string& path) {
    abandon();
    error_.clear();
    int error = 0;
    if (!followLinks(path, target_, error, *fs_))
        return fail("", error);
    struct stat st {};
    const bool exists = fs_->stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return fail("", errno);
    const PathKind kind = exists ? kindOfMode(st.st_mode) : PathKind::None;
    if (kind == PathKind::Directory)
        return fail("", EISDIR);

    if (kind == PathKind::Other) {
        // A device, FIFO, socket or terminal: written in place. O_NONBLOCK
        // keeps a FIFO that nobody reads from holding the program forever.
        replacing_ = false;
        fd_ = fs_->open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            const int why = errno;
            if (why == ENXIO && S_ISFIFO(st.st_mode))
                return fail("no process reads from the FIFO", 0);
            return fail("", why);
        }
        fs_->setBlocking(fd_);
        return true;
    }

    // A file its owner made read-only is not replaced behind their back:
    // writing it in place would fail, so replacing it fails too (a process
    // that may write anything, such as root, replaces it as it would write it).
    if (exists && fs_->access(target_.c_str(), W_OK) != 0)
        return fail("", errno);

    replacing_ = true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = target_ + "." + randomSuffix();
        // Registered before it exists, so that a signal at any moment after
        // the creation finds it.
        slot_ = registerTemporary(temp);
        fd_ = fs_->open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) {
            temp_ = std::move(temp);
            break;
        }
        const int why = errno;
        unregisterTemporary(slot_);
        slot_ = -1;
        if (why != EEXIST)
            return fail("", why);
    }
    if (fd_ < 0)
        return fail("", EEXIST);
    if (exists) {
        // The replacement keeps the old file's owner (where the process may
        // give files away) and permission bits; a new file gets the default
        // permissions the creation gave it.
        if (::geteuid() == 0 && fs_->fchown(fd_, st.st_uid, st.st_gid) != 0)
            return fail("", errno);
        if (fs_->fchmod(fd_, st.st_mode & 07777) != 0)
            return fail("", errno);
    }
    return true;
}

bool OutputFile::write(std::string_view data) {
    if (fd_ < 0)
        return false;
    const int error = writeAll(fd_, data, *fs_);
    return error == 0 || fail("", error);
}

bool OutputFile::commit() {
    if (fd_ < 0)
        return false;
    if (replacing_ && fs_->fsync(fd_) != 0)
        return fail("", errno);
    const int fd = fd_;
    fd_ = -1;
    if (fs_->close(fd) != 0 && errno != EINTR)
        return fail("", errno);
    if (!replacing_)
        return true;
    if (fs_->rename(temp_.c_str(), target_.c_str()) != 0)
        return fail("", errno);
    temp_.clear();
    unregisterTemporary(slot_);
    slot_ = -1;
    // The new name itself survives a crash once its folder is on the disk.
    const int dir = fs_->open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fs_->fsync(dir);
        fs_->close(dir);
    }
    return true;
}

} // namespace kestrum
