// Making a path absolute, the one rule behind kestrum's arguments, the
// sources of a project file, the folders dropped on the window and the help
// page's path; and the current directory it is usually taken against.
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "project/core/source_path.h"
#include "tests/TestFolder.h"

namespace kestrum {
namespace {

TEST(AbsolutePath, JoinsAndCleansTheParts) {
    const struct {
        const char* path;
        const char* base;
        const char* kept;   // ".." left in place
        const char* folded; // ".." takes the part before it away
    } cases[] = {
        {"a.c", "/src", "/src/a.c", "/src/a.c"},
        {"sub/a.c", "/src/", "/src/sub/a.c", "/src/sub/a.c"},
        {"/abs/a.c", "/src", "/abs/a.c", "/abs/a.c"},
        {"/abs/a.c", "", "/abs/a.c", "/abs/a.c"},
        // An empty base stands for the root.
        {"a.c", "", "/a.c", "/a.c"},
        {"", "", "/", "/"},
        // The base itself, as a folder.
        {"", "/src", "/src/", "/src/"},
        {".", "/src", "/src/", "/src/"},
        {"./", "/src", "/src/", "/src/"},
        {"./a/./b.c", "/src", "/src/a/b.c", "/src/a/b.c"},
        {"a/.", "/src", "/src/a/", "/src/a/"},
        {"a//b///c.c", "//src//", "/src/a/b/c.c", "/src/a/b/c.c"},
        {"dir/", "/src", "/src/dir/", "/src/dir/"},
        {"dir//", "/src", "/src/dir/", "/src/dir/"},
        {"/", "/src", "/", "/"},
        {"//", "", "/", "/"},
        {"/.", "", "/", "/"},
        // "..": kept as it stands, or folded.
        {"../a.c", "/src/sub", "/src/sub/../a.c", "/src/a.c"},
        {"a/../../b.c", "/src", "/src/a/../../b.c", "/b.c"},
        {"..", "/src/sub", "/src/sub/..", "/src/"},
        {"../", "/src/sub", "/src/sub/../", "/src/"},
        {"/..", "", "/..", "/"},
        {"/../../a", "", "/../../a", "/a"},
        {"/a/b/../..", "", "/a/b/../..", "/"},
        // Parts that only look like "." or "..".
        {".a/..b/...", "/src", "/src/.a/..b/...", "/src/.a/..b/..."},
        {"a.", "/src", "/src/a.", "/src/a."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(absolutePath(c.path, c.base), c.kept) << c.path << " | " << c.base;
        EXPECT_EQ(absolutePath(c.path, c.base, ParentParts::Keep), c.kept) << c.path;
        EXPECT_EQ(absolutePath(c.path, c.base, ParentParts::Fold), c.folded)
            << c.path << " | " << c.base;
    }
}

TEST(AbsolutePath, KeepsBytesThatAreNotText) {
    const std::string name = "caf\xe9/\xff\xfe.c";
    EXPECT_EQ(absolutePath(name, "/src"), "/src/" + name);
    EXPECT_EQ(absolutePath("x/../" + name, "/src", ParentParts::Fold), "/src/" + name);
}

TEST(CurrentDirectory, IsTheProcessDirectoryOrEmptyWhenItIsGone) {
    const std::filesystem::path before = std::filesystem::current_path();
    EXPECT_EQ(currentDirectory(), before.string());
    {
        TestFolder folder("kestrum-cwd");
        std::filesystem::create_directory(folder.path("gone"));
        // The system names the directory by its path without links.
        const std::string gone = std::filesystem::canonical(folder.path("gone")).string();
        ASSERT_EQ(::chdir(gone.c_str()), 0);
        EXPECT_EQ(currentDirectory(), gone);
        std::filesystem::remove(gone);
        EXPECT_EQ(currentDirectory(), "");
        // Taken against the empty text, a relative path starts at the root.
        EXPECT_EQ(absolutePath("a.c", currentDirectory()), "/a.c");
        ASSERT_EQ(::chdir(before.c_str()), 0);
    }
    EXPECT_EQ(currentDirectory(), before.string());
}

// The directory is asked of the core's file system, so a double can stand
// in for a place the test cannot make (a path longer than the system allows).
TEST(CurrentDirectory, IsAskedOfTheFileSystem) {
    struct Named : FileSystem {
        const char* answer = nullptr;
        char* getcwd(char*, std::size_t) const override {
            if (answer == nullptr) {
                errno = ENAMETOOLONG;
                return nullptr;
            }
            return ::strdup(answer);
        }
    } fs;
    fs.answer = "/srv/\xff/build";
    EXPECT_EQ(currentDirectory(fs), "/srv/\xff/build");
    fs.answer = nullptr;
    EXPECT_EQ(currentDirectory(fs), "");
}

} // namespace
} // namespace kestrum
