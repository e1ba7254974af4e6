// Opening inputs: nothing waits on a FIFO or a device, what is not a regular
// file is refused, project and list files are bounded, and a failed analysis
// is explained in the right words.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>

#include "run/core/escape.h"
#include "run/core/input_file.h"
#include "tests/TestFolder.h"

namespace fs = std::filesystem;

namespace kestrum {
namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(root_ / "small.qvd", std::ios::binary) << "SOURCE_DIR 1/src/\r\n";
        ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0644), 0);
        fs::create_symlink(root_ / "fifo", root_ / "fifo-link.qvd");
        fs::create_directory(root_ / "folder");
        // Sparse files: sizes without the disk space.
        sparse("over-limit.qvd", static_cast<off_t>(kListFileLimit) + 1);
        sparse("at-limit.qvd", static_cast<off_t>(kListFileLimit));
        sparse("huge.c", off_t{INT_MAX} + 1);
    }

    void sparse(const std::string& name, off_t size) {
        std::ofstream(root_ / name, std::ios::binary).put('x');
        ASSERT_EQ(::truncate((root_ / name).c_str(), size), 0);
    }
    std::string path(const std::string& name) const { return (root_ / name).string(); }

    TestFolder folder_{"kestrum-input"};
    const fs::path& root_ = folder_.root();
};

TEST_F(Input, ReadWithABoundAndNeverWaiting) {
    const struct {
        const char* name;
        bool ok;
        std::string error;
        std::size_t size;
    } cases[] = {
        {"small.qvd", true, "", 19},
        {"at-limit.qvd", true, "", kListFileLimit},
        {"over-limit.qvd", false, "file too large (over 64 MiB)", 0},
        {"fifo", false, "not a regular file", 0},
        {"fifo-link.qvd", false, "not a regular file", 0},
        {"folder", false, "Is a directory", 0},
        {"missing.qvd", false, "No such file or directory", 0},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        std::string contents = "old", error;
        EXPECT_EQ(readInputFile(path(c.name), kListFileLimit, contents, error), c.ok) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(contents.size(), c.size) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    }
    // The bound holds for a file that is larger than its size said when opened.
    std::string contents, error;
    std::ofstream(root_ / "grows", std::ios::binary) << std::string(100, 'g');
    EXPECT_FALSE(readInputFile(path("grows"), 99, contents, error));
    EXPECT_TRUE(contents.empty());
}

TEST_F(Input, ReadFailuresAreExplainedInTheirOwnWords) {
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"huge.c", "file too large (over 2 GiB)"},
        {"fifo", "not a regular file"},
        {"folder", "Is a directory"},
        {"missing.c", "No such file or directory"},
        // A file that opens, fits and reads: only memory can have failed.
        {"small.qvd", "out of memory"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(readFailure(path(c.name)), c.why) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    }
}

// Asks the system about paths but refuses to open any, and can make every
// stat fail as a path out of reach would.
class StatOnlyFileSystem : public FileSystem {
public:
    explicit StatOnlyFileSystem(int statError = 0) : statError_(statError) {}

    int open(const char*, int, mode_t) const override {
        ++opens;
        errno = EPERM;
        return -1;
    }
    int stat(const char* path, struct stat* st) const override {
        if (statError_ != 0) {
            errno = statError_;
            return -1;
        }
        return FileSystem::stat(path, st);
    }

    mutable int opens = 0;

private:
    int statError_;
};

TEST_F(Input, KindOfAPathIsToldWithoutOpeningIt) {
    fs::create_symlink(root_ / "folder", root_ / "folder-link");
    fs::create_symlink(root_ / "missing", root_ / "dangling.qvd");
    const struct {
        const char* name;
        PathKind kind;
    } cases[] = {
        {"small.qvd", PathKind::RegularFile}, {"folder", PathKind::Directory},
        {"folder-link", PathKind::Directory}, {"fifo", PathKind::Other},
        {"fifo-link.qvd", PathKind::Other},   {"missing.qvd", PathKind::None},
        {"dangling.qvd", PathKind::None},     {"small.qvd/below", PathKind::None},
    };
    const StatOnlyFileSystem noOpening;
    for (const auto& c : cases) {
        EXPECT_EQ(pathKind(path(c.name)), c.kind) << c.name;
        EXPECT_EQ(pathKind(path(c.name), noOpening), c.kind) << c.name;
        EXPECT_EQ(isRegularFile(path(c.name), noOpening), c.kind == PathKind::RegularFile)
            << c.name;
    }
    EXPECT_EQ(noOpening.opens, 0);

    // The file system given is the one asked: a path out of its reach is none.
    const StatOnlyFileSystem refusing(EACCES);
    EXPECT_EQ(pathKind(path("small.qvd"), refusing), PathKind::None);
    EXPECT_FALSE(isRegularFile(path("small.qvd"), refusing));
}

TEST(PathKinds, OnlyARegularFileIsReadAndADirectoryIsItsOwnKind) {
    const struct {
        mode_t mode;
        PathKind kind;
    } cases[] = {
        {S_IFREG | 0644, PathKind::RegularFile}, {S_IFDIR | 0755, PathKind::Directory},
        {S_IFIFO | 0600, PathKind::Other},       {S_IFCHR | 0666, PathKind::Other},
        {S_IFBLK | 0660, PathKind::Other},       {S_IFSOCK | 0777, PathKind::Other},
        {S_IFLNK | 0777, PathKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindOfMode(c.mode), c.kind) << std::oct << c.mode;
}

TEST(Escape, ControlBytesAreShownNotActedOn) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain/name.cpp", "plain/name.cpp"},
        {"clear\x1b[2J\x1b[H", "clear\\x1b[2J\\x1b[H"},
        {std::string("nul\0tab\tnl\ncr\r", 14), "nul\\x00tab\\x09nl\\x0acr\\x0d"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\xc2\\x9b2J"},                                      // U+009B in UTF-8
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"}, // other UTF-8 is kept
        {"stray\xff\xc2", "stray\xff\xc2"},
        {"nbsp\xc2\xa0then\x01", "nbsp\xc2\xa0then\\x01"}, // U+00A0 kept, a control after it
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeControls(c.text), c.shown) << c.shown;
}

} // namespace
} // namespace kestrum
