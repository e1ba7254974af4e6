// The search records the core makes for the program: texts of their own with
// room for the separator the search may append, replaced and released with
// the record, and the handles that release what the library handed out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "run/core/collect.h"
#include "run/core/search_record.h"

namespace fs = std::filesystem;

namespace kestrum {
namespace {

TEST(SearchRecord, KeepsCopiesWithRoomForTheSeparator) {
    std::string path = "/no/such/dir";
    SearchHandle search(newSearch(path, "cpp; h", 0));
    ASSERT_NE(search, nullptr);
    path.assign(path.size(), 'x'); // the record does not refer to the caller's text
    EXPECT_STREQ(search->path, "/no/such/dir");
    EXPECT_STREQ(search->exts, "cpp; h");
    EXPECT_EQ(search->subdirs, 0);
    // One more byte after the terminator, zero, for an appended separator.
    EXPECT_EQ(search->path[std::strlen("/no/such/dir") + 1], '\0');

    setSearchTexts(search.get(), "/other/", "");
    EXPECT_STREQ(search->path, "/other/");
    EXPECT_STREQ(search->exts, "");
    releaseSearch(nullptr); // ignored
}

TEST(SearchRecord, ReleasesWhatTheSearchFound) {
    // A search that found files: releasing the list leaves it empty, and the
    // handle releases the rest (the sanitizer build sees a leak or a double free).
    const fs::path dir =
        fs::temp_directory_path() / ("kestrum-record-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : {"a.cpp", "b.cpp"})
        std::ofstream(dir / name) << "int x;\n";
    SearchHandle search(newSearch(dir.string() + "/", "CPP", 1));
    ASSERT_NE(search, nullptr);
    std::vector<FileRecord*> found;
    ASSERT_EQ(runSearch(search.get(), found), SearchStatus::Found);
    EXPECT_EQ(found.size(), 2u);
    // One record goes with its handle; the other is put back on the list,
    // which releaseFoundFiles empties.
    FileRecordHandle first(found[0]);
    found[1]->next = nullptr;
    search->files = found[1];
    releaseFoundFiles(search.get());
    EXPECT_EQ(search->files, nullptr);
    EXPECT_NE(first->path, nullptr);
    fs::remove_all(dir);
}

} // namespace
} // namespace kestrum
