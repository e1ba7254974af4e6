// The directory walk as its own interface: the order, the folders a visitor
// leaves out, the folders that cannot be listed and the identity of each file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "search.h"

namespace {

using testing_files::FaultyFileSystem;
using testing_files::TempDir;

struct Seen final : tarnel::WalkVisitor {
    std::vector<std::string> entered, unlisted, files;
    std::vector<tarnel::FileId> ids;
    std::string skip; // a folder name to leave out

    bool enterDirectory(const std::string& dir) override {
        entered.push_back(dir);
        return skip.empty() || dir.size() < skip.size() ||
               dir.compare(dir.size() - skip.size(), skip.size(), skip) != 0;
    }
    void unlistable(const std::string& dir) override { unlisted.push_back(dir); }
    void file(const std::string& path, const tarnel::FileId& id) override {
        files.push_back(path);
        ids.push_back(id);
    }
};

using Paths = std::vector<std::string>;

// Files come in walk order (not reversed as the search's list is), once per
// matching extension; a folder the visitor refuses is not listed at all; a
// folder that cannot be listed is named to the visitor.
TEST(Walk, OrderPruningAndUnlistableFolders) {
    FaultyFileSystem fs;
    auto file = [](const char* name) { return tarnel::DirEntry{name, false, {}}; };
    auto dir = [](const char* name, std::uint64_t inode) {
        return tarnel::DirEntry{name, true, {1, inode}};
    };
    fs.listings["/root/"] = {file("z.c"),       dir("sub", 42), dir("build", 43),
                             dir("locked", 44), file("a.h"),    file(".hidden.c")};
    fs.listings["/root/sub/"] = {file("m.c")};
    fs.listings["/root/build/"] = {file("gen.c")};
    Seen seen;
    seen.skip = "/build/";
    tarnel::walkDirectoryTree(fs, "/root/", {".C", ".H", ".C"}, true, seen);
    EXPECT_EQ(seen.files,
              (Paths{"/root/z.c", "/root/z.c", "/root/sub/m.c", "/root/sub/m.c", "/root/a.h"}));
    EXPECT_EQ(seen.entered, (Paths{"/root/", "/root/sub/", "/root/build/", "/root/locked/"}));
    EXPECT_EQ(seen.unlisted, (Paths{"/root/locked/"}));
}

// A folder mounted again inside itself (a bind mount) shows in its parent's
// listing the inode beneath the mount, not the folder it is; once open it
// is known for the folder above, and the walk does not go round.
TEST(Walk, LoopThroughAMountIsSeenOnceTheFolderIsOpen) {
    FaultyFileSystem fs;
    fs.listings["/root/"] = {tarnel::DirEntry{"a.c", false, {1, 5}},
                             tarnel::DirEntry{"mnt", true, {1, 7}}};
    fs.listings["/root/mnt/"] = fs.listings["/root/"];
    fs.selves["/root/"] = fs.selves["/root/mnt/"] = {1, 99};
    Seen seen;
    tarnel::walkDirectoryTree(fs, "/root/", {".C"}, true, seen);
    EXPECT_EQ(seen.files, (Paths{"/root/a.c"}));
    EXPECT_EQ(seen.entered, (Paths{"/root/", "/root/mnt/"}));
    EXPECT_TRUE(seen.unlisted.empty());
}

// On the real file system every file carries its device and inode, so that a
// file reached twice (through a link) can be told apart from a namesake.
TEST(Walk, FilesCarryTheirIdentityThroughLinks) {
    TempDir tmp;
    tmp.write("a/x.c", "int x;\n");
    tmp.write("a/y.c", "int y;\n");
    std::filesystem::create_symlink(tmp / "a/x.c", tmp / "a/link.c");
    Seen seen;
    tarnel::walkDirectoryTree(tarnel::posixFileSystem(), tmp.path(), {".C"}, true, seen);
    ASSERT_EQ(seen.files.size(), 3u);
    struct stat x {
    }, y{};
    ASSERT_EQ(::stat((tmp / "a/x.c").c_str(), &x), 0);
    ASSERT_EQ(::stat((tmp / "a/y.c").c_str(), &y), 0);
    for (std::size_t i = 0; i < seen.files.size(); ++i) {
        const bool isY = seen.files[i].ends_with("/y.c");
        const struct stat& want = isY ? y : x;
        EXPECT_EQ(seen.ids[i].device, static_cast<std::uint64_t>(want.st_dev)) << seen.files[i];
        EXPECT_EQ(seen.ids[i].inode, static_cast<std::uint64_t>(want.st_ino)) << seen.files[i];
    }
}

// The POSIX listing: every entry with its kind and identity, links to
// folders as folders, and the folder itself and its parent as folders
// without a look of their own (the folder's entry has its identity).
TEST(Walk, ListingGivesKindsAndIdentities) {
    TempDir tmp;
    tmp.write("d/file.c", "int x;\n");
    tmp.mkdir("d/sub");
    tmp.symlink(tmp.path() + "/d/sub", "d/to_sub");
    tarnel::FileId self;
    std::vector<tarnel::DirEntry> entries;
    ASSERT_TRUE(tarnel::posixFileSystem().listDirectory(tmp.path() + "/d", self, entries));
    struct stat dir {
    }, file{}, sub{};
    ASSERT_EQ(::stat((tmp / "d").c_str(), &dir), 0);
    ASSERT_EQ(::stat((tmp / "d/file.c").c_str(), &file), 0);
    ASSERT_EQ(::stat((tmp / "d/sub").c_str(), &sub), 0);
    EXPECT_EQ(self, (tarnel::FileId{dir.st_dev, dir.st_ino}));
    std::map<std::string, tarnel::DirEntry> byName;
    for (const tarnel::DirEntry& e : entries)
        byName[e.name] = e;
    ASSERT_EQ(byName.size(), 5u);
    EXPECT_TRUE(byName["."].isDirectory);
    EXPECT_EQ(byName["."].id, self);
    EXPECT_TRUE(byName[".."].isDirectory);
    EXPECT_FALSE(byName["file.c"].isDirectory);
    EXPECT_EQ(byName["file.c"].id, (tarnel::FileId{file.st_dev, file.st_ino}));
    for (const char* name : {"sub", "to_sub"}) {
        EXPECT_TRUE(byName[name].isDirectory) << name;
        EXPECT_EQ(byName[name].id, (tarnel::FileId{sub.st_dev, sub.st_ino})) << name;
    }
    EXPECT_FALSE(tarnel::posixFileSystem().listDirectory(tmp.path() + "/d/file.c", self, entries));
}

} // namespace
