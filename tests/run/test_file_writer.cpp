// Writing an output file: replaced in one step with its permissions kept,
// links followed, devices and FIFOs written in place and never replaced, and
// no temporary file left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "run/core/file_writer.h"
#include "run/core/input_file.h"
#include "tests/TestFolder.h"
#include "tests/run/FailingFileSystem.h"

namespace fs = std::filesystem;

namespace kestrum {
namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Writer : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    void write(const std::string& name, const std::string& text, mode_t mode) {
        std::ofstream(root_ / name, std::ios::binary) << text;
        ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
    }
    mode_t modeOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(path(name).c_str(), &st), 0) << name;
        return st.st_mode;
    }
    // The names in the folder: a temporary file left behind shows here.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static bool writeAndCommit(OutputFile& file, const std::string& where,
                               const std::string& text) {
        return file.open(where) && file.write(text) && file.commit();
    }

    TestFolder folder_{"kestrum-writer"};
    const fs::path& root_ = folder_.root();
};

TEST_F(Writer, RegularFilesAreReplacedAndKeepTheirPermissions) {
    write("private.txt", "old secret", 0600);
    write("shared.txt", "old", 0664);
    write("readonly.txt", "old", 0444);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {
        {"private.txt", 0600},
        {"shared.txt", 0664},
        {"new.txt", 0666 & ~mask},
    };
    for (const auto& c : cases) {
        OutputFile file;
        ASSERT_TRUE(file.open(path(c.name))) << c.name << ": " << file.error();
        EXPECT_TRUE(file.replaces());
        ASSERT_TRUE(file.write("new "));
        ASSERT_TRUE(file.write("contents"));
        // Until the commit, the old file is still there as it was.
        if (std::string(c.name) != "new.txt") {
            EXPECT_EQ(readFile(root_ / c.name).substr(0, 3), "old") << c.name;
        }
        ASSERT_TRUE(file.commit()) << file.error();
        EXPECT_EQ(readFile(root_ / c.name), "new contents") << c.name;
        EXPECT_TRUE(S_ISREG(modeOf(c.name))) << c.name;
        EXPECT_EQ(modeOf(c.name) & 07777, c.mode) << c.name;
    }
    // A read-only file is replaced, keeping its bits, only by a process that
    // may write it anyway (root); anyone else is refused and the file stays.
    OutputFile file;
    if (::geteuid() == 0) {
        ASSERT_TRUE(writeAndCommit(file, path("readonly.txt"), "new")) << file.error();
        EXPECT_EQ(readFile(root_ / "readonly.txt"), "new");
        EXPECT_EQ(modeOf("readonly.txt") & 07777, 0444u);
    } else {
        EXPECT_FALSE(file.open(path("readonly.txt")));
        EXPECT_EQ(file.error(), "Permission denied");
        EXPECT_EQ(readFile(root_ / "readonly.txt"), "old");
    }
    EXPECT_EQ(names(),
              (std::vector<std::string>{"new.txt", "private.txt", "readonly.txt", "shared.txt"}));
}

TEST_F(Writer, LinksAreFollowedAndTheirTargetsWritten) {
    fs::create_directory(root_ / "real");
    write("real/out.txt", "old", 0640);
    fs::create_symlink("real/out.txt", root_ / "relative");    // relative to the link
    fs::create_symlink(root_ / "relative", root_ / "chained"); // a link to a link
    fs::create_symlink("real/fresh.txt", root_ / "dangling");  // the target does not exist
    fs::create_symlink("loop-b", root_ / "loop-a");
    fs::create_symlink("loop-a", root_ / "loop-b");

    for (const char* link : {"relative", "chained"}) {
        OutputFile file;
        ASSERT_TRUE(writeAndCommit(file, path(link), link)) << link << ": " << file.error();
        EXPECT_EQ(file.target(), path("real/out.txt"));
        EXPECT_TRUE(fs::is_symlink(root_ / link)) << link;
        EXPECT_EQ(readFile(root_ / "real/out.txt"), link);
        EXPECT_EQ(modeOf("real/out.txt") & 07777, 0640u);
    }
    OutputFile file;
    ASSERT_TRUE(writeAndCommit(file, path("dangling"), "fresh")) << file.error();
    EXPECT_TRUE(fs::is_symlink(root_ / "dangling"));
    EXPECT_EQ(readFile(root_ / "real/fresh.txt"), "fresh");

    OutputFile loop;
    EXPECT_FALSE(loop.open(path("loop-a")));
    EXPECT_EQ(loop.error(), "Too many levels of symbolic links");
    EXPECT_EQ(names(), (std::vector<std::string>{"chained", "dangling", "loop-a", "loop-b", "real",
                                                 "relative"}));
}

TEST_F(Writer, FifoIsWrittenInPlaceAndNeverWaitedFor) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // Nobody reads: an error at once, not a wait.
    const auto start = std::chrono::steady_clock::now();
    OutputFile alone;
    EXPECT_FALSE(alone.open(path("pipe")));
    EXPECT_EQ(alone.error(), "no process reads from the FIFO");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // With a reader, the text goes through the FIFO, which stays a FIFO.
    const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string text(200000, 'p'); // more than the pipe holds at once
    std::string got;
    std::thread drain([&] {
        // Until the writer comes, a read finds no data; give it five seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buffer[4096];
        while (got.size() < text.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    OutputFile file;
    const bool written = writeAndCommit(file, path("pipe"), text);
    EXPECT_FALSE(file.replaces());
    drain.join();
    ::close(reader);
    EXPECT_TRUE(written) << file.error();
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(S_ISFIFO(modeOf("pipe")));
    EXPECT_EQ(names(), (std::vector<std::string>{"pipe"}));
}

TEST_F(Writer, AbandonedOrFailedOutputLeavesTheOldFile) {
    write("keep.txt", "old", 0644);
    {
        OutputFile file;
        ASSERT_TRUE(file.open(path("keep.txt")));
        ASSERT_TRUE(file.write("half"));
    } // never committed
    EXPECT_EQ(readFile(root_ / "keep.txt"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"keep.txt"}));

    fs::create_directory(root_ / "dir");
    OutputFile dir;
    EXPECT_FALSE(dir.open(path("dir")));
    EXPECT_EQ(dir.error(), "Is a directory");
    OutputFile nowhere;
    EXPECT_FALSE(nowhere.open(path("no/such/out.txt")));
    EXPECT_EQ(nowhere.error(), "No such file or directory");
    EXPECT_EQ(names(), (std::vector<std::string>{"dir", "keep.txt"}));
}

TEST_F(Writer, EveryFailingStepLeavesTheOldFileAndNoTemporary) {
    // Whichever call fails, the output reports the system's reason, the old
    // file keeps its bytes and no temporary file is left beside it.
    using Call = FailingFileSystem::Call;
    const struct {
        const char* name;
        Call call;
        int error;
    } cases[] = {
        {"no_permission_to_create", Call::CreateFile, EACCES},
        {"disk_full_while_writing", Call::Write, ENOSPC},
        {"flush_fails", Call::Fsync, EIO},
        {"close_fails", Call::Close, EIO},
        {"rename_fails", Call::Rename, EXDEV},
        {"read_only_file_is_not_replaced", Call::Access, EACCES},
    };
    write("keep.txt", "old", 0644);
    for (const auto& c : cases) {
        const FailingFileSystem fs(c.call, c.error);
        OutputFile file(fs);
        EXPECT_FALSE(writeAndCommit(file, path("keep.txt"), "new contents")) << c.name;
        EXPECT_EQ(file.error(), std::strerror(c.error)) << c.name;
        EXPECT_EQ(readFile(root_ / "keep.txt"), "old") << c.name;
        EXPECT_EQ(names(), (std::vector<std::string>{"keep.txt"})) << c.name;
    }
    // The same file system with nothing failing writes as the system does.
    const FailingFileSystem none(Call::None, 0);
    OutputFile file(none);
    ASSERT_TRUE(writeAndCommit(file, path("keep.txt"), "new")) << file.error();
    EXPECT_EQ(readFile(root_ / "keep.txt"), "new");
}

TEST_F(Writer, ReaderReportsTheReasonOfAFailingOpen) {
    write("in.txt", "text", 0644);
    const FailingFileSystem fs(FailingFileSystem::Call::OpenRead, EACCES);
    InputFile file(fs);
    EXPECT_FALSE(file.open(path("in.txt")));
    EXPECT_EQ(file.error(), "Permission denied");
    InputFile plain;
    std::string contents;
    ASSERT_TRUE(plain.open(path("in.txt")));
    ASSERT_TRUE(plain.readAll(100, contents));
    EXPECT_EQ(contents, "text");
}

} // namespace
} // namespace kestrum
