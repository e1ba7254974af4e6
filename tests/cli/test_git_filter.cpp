// Which files of a git work tree a run leaves out, by git's own rules, on a
// small repository made in a temporary folder with the git program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/git_filter.h"
#include "tests/TestFolder.h"

namespace fs = std::filesystem;

namespace kestrum {
namespace {

class GitFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.root();
        repo_ = root_ / "repo";
        fs::create_directories(repo_);
        git("init -q");
        // The user's excludes file, named by the repository's configuration
        // so the test does not depend on the machine's global settings.
        write("../user-excludes", "user_excluded.c\n");
        git("config core.excludesFile " + (root_ / "user-excludes").string());
        write(".gitignore", "gen*.c\nbuild/\n!gen_kept.c\n");
        write("sub/.gitignore", "local.c\n");
        write(".git/info/exclude", "secret.c\n");
        for (const char* f : {"a.c", "gen1.c", "gen_kept.c", "sub/local.c", "sub/x.c",
                              "build/out.c", "secret.c", "user_excluded.c", "sub/deep/y.c"}) {
            write(f, "int f() {}\n");
        }
        write("tracked_gen.c", "int g() {}\n");
        git("add -f a.c tracked_gen.c sub/x.c");
        fs::create_directory_symlink(repo_ / "sub", repo_ / "linked");
        write("../outside/z.c", "int z() {}\n");
    }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((repo_ / rel).parent_path());
        std::ofstream(repo_ / rel, std::ios::binary) << text;
    }
    void git(const std::string& args) {
        const std::string cmd = "cd '" + repo_.string() + "' && git -c init.defaultBranch=main " +
                                args + " >/dev/null 2>&1";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    }
    std::string path(const std::string& rel) const { return (repo_ / rel).lexically_normal(); }

    TestFolder folder_{"kestrum-git"};
    fs::path root_, repo_;
};

struct Expectation {
    const char* file;
    bool ignoredMode; // left out by the ignore rules
    bool trackedMode; // left out for not being tracked
};

// The files of the repository and what each mode makes of them.
void expectGitsRules(const std::function<std::string(const std::string&)>& path) {
    const Expectation cases[] = {
        {"a.c", false, false},           // tracked
        {"tracked_gen.c", false, false}, // matches gen*.c, but tracked files are kept
        {"gen1.c", true, true},          // top-level pattern
        {"gen_kept.c", false, true},     // negation
        {"sub/local.c", true, true},     // nested .gitignore
        {"sub/x.c", false, false},       // tracked, beside an ignored file
        {"sub/deep/y.c", false, true},   // untracked, not ignored
        {"build/out.c", true, true},     // ignored folder
        {"secret.c", true, true},        // .git/info/exclude
        {"user_excluded.c", true, true}, // the user's excludes file
        {"linked/local.c", true, true},  // reached through a linked folder
        {"linked/x.c", false, false},    // the same, tracked
        {"../outside/z.c", false, true}, // in no work tree
    };
    GitFilter ignored(GitFilter::Mode::Ignored);
    GitFilter tracked(GitFilter::Mode::Tracked);
    for (const Expectation& c : cases) {
        EXPECT_EQ(ignored.excluded(path(c.file)), c.ignoredMode) << c.file;
        EXPECT_EQ(tracked.excluded(path(c.file)), c.trackedMode) << c.file;
    }
}

TEST_F(GitFilterTest, follows_gits_rules_in_both_modes) {
    expectGitsRules([this](const std::string& rel) { return path(rel); });
}

// The index is read from its file where it can be and by libgit2 where not
// (a split index; paths compared without case): the answers are the same.
TEST_F(GitFilterTest, reads_every_form_of_the_index_alike) {
    for (const char* change : {"update-index --index-version 4", "update-index --split-index",
                               "config core.ignorecase true"}) {
        SCOPED_TRACE(change);
        git(change);
        expectGitsRules([this](const std::string& rel) { return path(rel); });
    }
}

TEST_F(GitFilterTest, names_the_work_tree_of_a_folder) {
    GitFilter filter(GitFilter::Mode::Ignored);
    const std::string tree = fs::canonical(repo_).string() + "/";
    EXPECT_EQ(filter.workTreeOf(path("sub/deep")), tree);
    EXPECT_EQ(filter.workTreeOf(repo_.string()), tree);
    EXPECT_EQ(filter.workTreeOf(path("../outside")), "");
}

// libgit2 starts only once a folder lies at or below a ".git", a folder or
// the file that points a work tree at its repository; a tree in none is
// measured without it.
TEST_F(GitFilterTest, starts_git_only_below_a_git_entry) {
    GitFilter filter(GitFilter::Mode::Ignored);
    EXPECT_FALSE(filter.excluded(path("../outside/z.c")));
    EXPECT_EQ(filter.workTreeOf(path("../outside")), "");
    EXPECT_FALSE(filter.gitStarted());
    EXPECT_TRUE(filter.excluded(path("gen1.c")));
    EXPECT_TRUE(filter.gitStarted());

    write("../pointed/.git", "gitdir: " + (repo_ / ".git").string() + "\n");
    write("../pointed/deep/w.c", "int w() {}\n");
    GitFilter pointed(GitFilter::Mode::Ignored);
    EXPECT_EQ(pointed.workTreeOf(path("../pointed/deep")),
              fs::canonical(root_ / "pointed").string() + "/");
    EXPECT_TRUE(pointed.gitStarted());
}

} // namespace
} // namespace kestrum
