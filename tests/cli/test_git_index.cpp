// The index reader against the indexes git writes (every version, conflicts,
// a split index) with libgit2's answers beside it, and against damaged and
// unusual index files made byte by byte.
#include <gtest/gtest.h>

#include <git2.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/git_index.h"
#include "tests/TestFolder.h"

namespace fs = std::filesystem;

namespace kestrum {
namespace {

class GitIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo_ = folder_.root() / "repo";
        fs::create_directories(repo_);
        git("init -q");
        for (const char* f : {"a.c", "b/x.c", "b/y.h", "bb.c", "b.c", "dir with space/\xc3\xa9.c",
                              "c/d/e/f.c", "conflict.c"})
            write(f, "int f() {}\n");
        git("add .");
        git("commit -qm base");
    }
    void write(const std::string& rel, const std::string& text) {
        folder_.write("repo/" + rel, text);
    }
    // Runs git in the repository; with `mustSucceed` false a failing command
    // (a merge that stops at a conflict) is accepted.
    void git(const std::string& args, bool mustSucceed = true) {
        const std::string cmd = "cd '" + repo_.string() +
                                "' && git -c init.defaultBranch=main -c user.name=t "
                                "-c user.email=t@example.invalid " +
                                args + " >/dev/null 2>&1";
        const int raw = std::system(cmd.c_str());
        if (mustSucceed) {
            ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
        }
    }

    // Every answer of the reader is libgit2's answer on the same index. (Its
    // search by prefix finds its place without case where paths compare so,
    // then compares the prefix with case: the reader's holds without case
    // throughout, and is not held to it there.)
    void expectLibgit2sAnswers(const IndexPaths& paths, bool comparePrefixes = true) {
        git_libgit2_init();
        git_repository* repo = nullptr;
        ASSERT_EQ(git_repository_open(&repo, repo_.c_str()), 0);
        git_index* index = nullptr;
        ASSERT_EQ(git_repository_index(&index, repo), 0);
        for (const char* p : {"a.c",
                              "b/x.c",
                              "b/y.h",
                              "b.c",
                              "bb.c",
                              "b",
                              "b/",
                              "b/x",
                              "dir with space/\xc3\xa9.c",
                              "c/d/e/f.c",
                              "c/d/",
                              "c/",
                              "conflict.c",
                              "new.c",
                              "zz.c",
                              "",
                              "A.c",
                              "B/X.C",
                              "C/D/",
                              "DIR WITH SPACE/"}) {
            EXPECT_EQ(paths.tracks(p), git_index_get_bypath(index, p, 0) != nullptr) << p;
            std::size_t at = 0;
            if (comparePrefixes) {
                EXPECT_EQ(paths.holdsBelow(p), git_index_find_prefix(&at, index, p) == 0) << p;
            }
        }
        git_index_free(index);
        git_repository_free(repo);
        git_libgit2_shutdown();
    }

    // git's own list of the index's entries: path and stage.
    std::vector<std::pair<std::string, int>> gitsEntries() {
        const std::string cmd = "cd '" + repo_.string() + "' && git ls-files -s -z";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        std::string out;
        char buffer[4096];
        for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        if (pipe)
            ::pclose(pipe);
        std::vector<std::pair<std::string, int>> entries;
        std::istringstream records(out);
        // "<mode> <object> <stage>\t<path>", NUL ended.
        for (std::string record; std::getline(records, record, '\0');) {
            const std::size_t tab = record.find('\t');
            entries.emplace_back(record.substr(tab + 1), record[tab - 1] - '0');
        }
        return entries;
    }

    // Every answer of the reader is git's.
    void expectGitsAnswers(const IndexPaths& paths) {
        const auto entries = gitsEntries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(paths.size(), entries.size());
        std::vector<std::string> probes = {"b", "b/", "c/d/", "zz.c", "", "A.c", "b/x"};
        for (const auto& [path, stage] : entries)
            probes.push_back(path);
        for (const std::string& p : probes) {
            bool tracked = false, below = false;
            for (const auto& [path, stage] : entries) {
                tracked = tracked || (path == p && stage == 0);
                below = below || path.compare(0, p.size(), p) == 0;
            }
            EXPECT_EQ(paths.tracks(p), tracked) << p;
            EXPECT_EQ(paths.holdsBelow(p), below) << p;
        }
    }

    // The bytes of a file of the repository's .git folder.
    std::string gitFile(const std::string& name) const { return folder_.read("repo/.git/" + name); }

    IndexPaths read() {
        IndexPaths paths;
        EXPECT_TRUE(paths.parse(gitFile("index")));
        return paths;
    }

    TestFolder folder_{"kestrum-git-index"};
    fs::path repo_;
};

TEST_F(GitIndexTest, reads_every_version_git_writes_as_libgit2_does) {
    for (const char* version : {"2", "3", "4"}) {
        // An entry with extended flags (intent to add) needs version 3 or 4.
        if (version[0] == '3') {
            write("new.c", "int n() {}\n");
            git("add -N new.c");
        }
        git(std::string("update-index --index-version ") + version);
        const std::string bytes = gitFile("index");
        ASSERT_EQ(static_cast<unsigned char>(bytes[7]), version[0] - '0');
        const IndexPaths paths = read();
        EXPECT_EQ(paths.size(), version[0] == '2' ? 8u : 9u) << version;
        EXPECT_TRUE(paths.tracks("dir with space/\xc3\xa9.c")) << version;
        EXPECT_TRUE(paths.holdsBelow("c/d/")) << version;
        EXPECT_FALSE(paths.tracks("b")) << version;
        expectLibgit2sAnswers(paths);
        expectGitsAnswers(paths);
    }
}

// With core.ignorecase git and libgit2 compare paths without case (the
// letters A to Z only); so does the reader when told.
TEST_F(GitIndexTest, compares_without_case_where_git_does) {
    git("config core.ignorecase true");
    IndexPaths paths;
    ASSERT_TRUE(paths.parse(gitFile("index"), {}, true));
    EXPECT_TRUE(paths.tracks("A.C"));
    EXPECT_TRUE(paths.holdsBelow("C/D/"));
    EXPECT_FALSE(paths.tracks("\xc3\x89.c"));
    expectLibgit2sAnswers(paths, false);
}

// A file with an unresolved conflict is in the index at stages 1 to 3 only:
// not tracked at stage 0, but its folder still holds entries.
TEST_F(GitIndexTest, a_conflicted_file_has_no_stage_zero) {
    git("checkout -qb other");
    write("conflict.c", "int other() {}\n");
    git("commit -qam other");
    git("checkout -q main");
    write("conflict.c", "int mine() {}\n");
    git("commit -qam mine");
    git("merge -q other", false);
    const IndexPaths paths = read();
    EXPECT_GT(paths.size(), 8u); // the conflict's stages
    EXPECT_FALSE(paths.tracks("conflict.c"));
    EXPECT_TRUE(paths.holdsBelow("conflict.c"));
    expectLibgit2sAnswers(paths);
    expectGitsAnswers(paths);
}

// A split index keeps most entries in a shared file beside it, and lists
// what changed since: entries replaced, deleted and added. libgit2 does not
// read it; this reader does, as git lists it.
TEST_F(GitIndexTest, reads_a_split_index_with_its_shared_part) {
    const auto readSplit = [this](bool withSibling) {
        IndexPaths paths;
        const auto sibling = [this](const std::string& name, std::string& bytes) {
            if (!fs::exists(repo_ / ".git" / name))
                return false;
            bytes = gitFile(name);
            return true;
        };
        const bool taken = paths.parse(gitFile("index"),
                                       withSibling ? IndexPaths::SiblingReader(sibling) : nullptr);
        return std::make_pair(taken, std::move(paths));
    };
    git("update-index --split-index");
    {
        auto [taken, paths] = readSplit(true);
        ASSERT_TRUE(taken);
        expectGitsAnswers(paths);
    }
    // Changes kept in the split index itself: a file changed (replaced), one
    // removed (deleted), two added, one of them in a new folder.
    write("a.c", "int changed() {}\n");
    write("added.c", "int a() {}\n");
    write("new/dir/f.c", "int f() {}\n");
    git("rm -q --cached b/y.h");
    git("-c splitIndex.maxPercentChange=100 add a.c added.c new/dir/f.c");
    const std::string bytes = gitFile("index");
    ASSERT_NE(bytes.find("link"), std::string::npos);
    {
        auto [taken, paths] = readSplit(true);
        ASSERT_TRUE(taken);
        expectGitsAnswers(paths);
        EXPECT_FALSE(paths.tracks("b/y.h"));
        EXPECT_TRUE(paths.tracks("new/dir/f.c"));
    }
    // Without its shared part, or with another one, it is refused.
    EXPECT_FALSE(readSplit(false).first);
    for (const auto& entry : fs::directory_iterator(repo_ / ".git"))
        if (entry.path().filename().string().rfind("sharedindex.", 0) == 0)
            std::ofstream(entry.path(), std::ios::binary) << "DIRC";
    EXPECT_FALSE(readSplit(true).first);
}

// A shorter piece of a real index is refused, or, where the cut falls just
// where an optional extension ends (no checksum is checked, as git checks
// none when it reads its index), taken with every entry whole: never an
// entry cut short.
TEST_F(GitIndexTest, takes_no_truncation_that_cuts_an_entry) {
    const char* probes[] = {"a.c",
                            "b/x.c",
                            "b/y.h",
                            "bb.c",
                            "b.c",
                            "c/d/e/f.c",
                            "conflict.c",
                            "b/",
                            "c/d/",
                            "c/d/e/f",
                            "dir with space/\xc3\xa9.c"};
    for (const char* version : {"2", "4"}) {
        git(std::string("update-index --index-version ") + version);
        const std::string bytes = gitFile("index");
        const IndexPaths whole = read();
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            IndexPaths paths;
            if (!paths.parse(bytes.substr(0, n)))
                continue;
            ASSERT_EQ(paths.size(), whole.size()) << version << " cut at " << n;
            for (const char* p : probes) {
                EXPECT_EQ(paths.tracks(p), whole.tracks(p)) << p;
                EXPECT_EQ(paths.holdsBelow(p), whole.holdsBelow(p)) << p;
            }
        }
    }
}

// Index files made byte by byte: header, entries and extensions of the
// reader's cases.
struct Built {
    std::uint32_t version = 2;
    std::vector<std::pair<std::string, unsigned>> entries; // path and stage
    std::uint32_t mode = 0100644;
    bool extendedFlags = false;
    std::string extensions;    // appended as they stand
    std::string v4Override;    // version 4: the bytes of the first entry's path field
    bool v4KeepAll = false;    // version 4: each path keeps the whole one before it
    std::uint32_t count = ~0u; // the header's count; ~0 for the number of entries
};

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xff);
}

void put16(std::string& out, unsigned v) {
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>(v & 0xff);
}

std::string build(const Built& b) {
    std::string out = "DIRC";
    put32(out, b.version);
    put32(out, b.count != ~0u ? b.count : static_cast<std::uint32_t>(b.entries.size()));
    std::string previous;
    bool first = true;
    for (const auto& [path, stage] : b.entries) {
        const std::size_t start = out.size();
        for (int k = 0; k < 6; ++k)
            put32(out, 0); // times, device, inode
        put32(out, b.mode);
        for (int k = 0; k < 3; ++k)
            put32(out, 0); // owner, group, size
        out.append(20, '\x11');
        put16(out, (stage << 12) | (b.extendedFlags ? 0x4000 : 0) |
                       static_cast<unsigned>(std::min<std::size_t>(path.size(), 0xfff)));
        if (b.extendedFlags)
            put16(out, 0);
        if (b.version == 4) {
            if (first && !b.v4Override.empty()) {
                out += b.v4Override;
            } else {
                // Keep nothing of the path before (a strip of its whole
                // length), or all of it.
                std::size_t strip = b.v4KeepAll ? 0 : previous.size();
                std::string varint(1, static_cast<char>(strip & 127));
                while (strip >>= 7) {
                    --strip;
                    varint.insert(varint.begin(), static_cast<char>(128 | (strip & 127)));
                }
                out += varint;
                out += b.v4KeepAll ? path.substr(previous.size()) : path;
                out += '\0';
            }
        } else {
            out += path;
            const std::size_t size = ((out.size() - start) + 8) & ~std::size_t{7};
            out.append(start + size - out.size(), '\0');
        }
        previous = path;
        first = false;
    }
    out += b.extensions;
    out.append(20, '\0'); // the checksum: not read
    return out;
}

std::string extension(const char* name, const std::string& data) {
    std::string out = name;
    put32(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

TEST(GitIndexBytes, takes_what_it_knows_and_refuses_the_rest) {
    const std::vector<std::pair<std::string, unsigned>> sorted = {
        {"a.c", 0}, {"b/c.c", 0}, {"b/c.c", 1}, {std::string(300, 'z'), 0}};
    struct Case {
        const char* what;
        Built built;
        bool taken;
    };
    const auto with = [&sorted](auto change) {
        Built b;
        b.entries = sorted;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"version 2", with([](Built&) {}), true},
        {"version 3 with extended flags",
         with([](Built& b) { b.version = 3, b.extendedFlags = true; }), true},
        {"version 4", with([](Built& b) { b.version = 4; }), true},
        {"an optional extension", with([](Built& b) { b.extensions = extension("TREE", "xyz"); }),
         true},
        {"no entries", Built{}, true},
        {"version 1", with([](Built& b) { b.version = 1; }), false},
        {"version 5", with([](Built& b) { b.version = 5; }), false},
        {"extended flags in version 2", with([](Built& b) { b.extendedFlags = true; }), false},
        {"out of order", with([](Built& b) { std::swap(b.entries[0], b.entries[1]); }), false},
        {"an empty path", with([](Built& b) { b.entries[0].first.clear(); }), false},
        {"a sparse index's folder", with([](Built& b) { b.mode = 0040000; }), false},
        {"a split index's link", with([](Built& b) { b.extensions = extension("link", "x"); }),
         false},
        {"an extension longer than the file",
         with([](Built& b) { b.extensions = extension("TREE", "xyz").substr(0, 10); }), false},
        {"more entries than the file holds", with([](Built& b) { b.count = 1000000; }), false},
        {"a count near 2^32", with([](Built& b) { b.count = 0xfffffff0u; }), false},
        {"version 4 stripping more than the path before", with([](Built& b) {
             b.version = 4, b.v4Override = std::string("\x05", 1) + "a.c" + '\0';
         }),
         false},
        {"version 4 rebuilding into far more than the file", with([](Built& b) {
             b.version = 4, b.v4KeepAll = true;
             b.entries = {{std::string(4000, 'a'), 0}};
             for (int k = 0; k < 2000; ++k)
                 b.entries.push_back({b.entries.back().first + 'b', 0});
         }),
         false},
        {"version 4 with an endless strip count",
         with([](Built& b) { b.version = 4, b.v4Override = std::string(12, '\xff'); }), false},
        {"version 4 with an overflowing strip count", with([](Built& b) {
             b.version = 4, b.v4Override = std::string(10, '\xff') + '\x01' + "a.c" + '\0';
         }),
         false},
    };
    for (const Case& c : cases) {
        IndexPaths paths;
        const bool taken = paths.parse(build(c.built));
        EXPECT_EQ(taken, c.taken) << c.what;
        if (!taken) {
            EXPECT_EQ(paths.size(), 0u) << c.what;
            continue;
        }
        if (c.built.entries.empty())
            continue;
        // What was taken answers by stage and by prefix.
        EXPECT_TRUE(paths.tracks("a.c")) << c.what;
        EXPECT_TRUE(paths.tracks("b/c.c")) << c.what;
        EXPECT_TRUE(paths.tracks(std::string(300, 'z'))) << c.what;
        EXPECT_FALSE(paths.tracks("b/c")) << c.what;
        EXPECT_TRUE(paths.holdsBelow("b/")) << c.what;
        EXPECT_FALSE(paths.holdsBelow("c/")) << c.what;
    }
}

} // namespace
} // namespace kestrum
