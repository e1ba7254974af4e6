// Folders and files left out by name, as --exclude-dir and --exclude take them.
#include <gtest/gtest.h>

#include "cli/exclusions.h"

namespace kestrum {
namespace {

struct GlobCase {
    const char* glob;
    const char* path;
    bool excluded;
};

TEST(Exclusions, globs_on_the_relative_path) {
    const GlobCase cases[] = {
        {"*.pb.cc", "x.pb.cc", true},        // no "/": the name at any depth
        {"*.pb.cc", "a/b/x.pb.cc", true},    //
        {"*.pb.cc", "a/b/x.cc", false},      //
        {"src/*.c", "src/a.c", true},        // with "/": from the source
        {"src/*.c", "src/sub/a.c", false},   // "*" does not cross folders
        {"src/*.c", "lib/src/a.c", false},   //
        {"src/**/*.h", "src/a.h", true},     // "**" may stand for no folder
        {"src/**/*.h", "src/x/y/a.h", true}, //
        {"**/gen/*.c", "gen/a.c", true},     //
        {"**/gen/*.c", "a/gen/b.c", true},   //
        {"**/gen/*.c", "a/gen/x/b.c", false},
        {"test_?.c", "t/test_1.c", true},
        {"test_[0-9].c", "test_a.c", false},
        {"third_party/**", "third_party/z/z.c", true},
        {"third_party/**", "src/third_party.c", false},
    };
    for (const GlobCase& c : cases) {
        Exclusions e;
        e.addGlob(c.glob);
        EXPECT_EQ(e.fileExcluded(c.path), c.excluded) << c.glob << " on " << c.path;
    }
}

TEST(Exclusions, folders_by_name_or_run_of_names) {
    Exclusions e;
    e.addFolder("build/");
    e.addFolder("src/gen");
    EXPECT_TRUE(e.folderExcluded("build/"));
    EXPECT_TRUE(e.folderExcluded("a/build/"));
    EXPECT_FALSE(e.folderExcluded("builds/"));
    EXPECT_TRUE(e.folderExcluded("x/src/gen/"));
    EXPECT_FALSE(e.folderExcluded("src/"));
    EXPECT_FALSE(e.folderExcluded("gen/src/"));
    EXPECT_FALSE(e.folderExcluded(""));
    EXPECT_TRUE(e.fileExcluded("a/build/x.c"));
    EXPECT_TRUE(e.fileExcluded("src/gen/x.c"));
    EXPECT_FALSE(e.fileExcluded("build.c")); // a file of that name is not a folder
    EXPECT_FALSE(e.fileExcluded("src/gen.c"));
}

TEST(Exclusions, nothing_added_excludes_nothing) {
    Exclusions e;
    e.addFolder("/");
    e.addGlob("");
    EXPECT_TRUE(e.empty());
    EXPECT_FALSE(e.fileExcluded("a/b.c"));
}

} // namespace
} // namespace kestrum
