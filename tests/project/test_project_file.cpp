// The project file: the reader's scanning rules and the writer's format.
#include <gtest/gtest.h>

#include "project/core/project_file.h"

namespace kestrum {
namespace {

// Builds a ProjectSource from its fields in the order exts, subdirs, path, checked, cleared. The
// cleared list defaults to empty, so a source without file lines needs only four arguments.
ProjectSource source(std::string exts, int subdirs, std::string path, bool checked,
                     std::vector<std::string> cleared = {}) {
    return ProjectSource{std::move(exts), subdirs, std::move(path), checked, std::move(cleared)};
}

// Each SOURCE_DIR or SOURCE_DSP line closes one source with the SOURCE_EXT and SOURCE_SUB values
// read so far. Its digit sets checked, 1 here and 0 in the second source. The file line after the
// first SOURCE_DIR goes into that source's cleared list.
TEST(ProjectFileRead, ExampleOfTwoSources) {
    const auto sources = parseProjectFile("SOURCE_EXT CPP;H\r\nSOURCE_SUB 1\r\n"
                                          "SOURCE_DIR 1/src/\r\n/src/old/legacy.cpp\r\n"
                                          "SOURCE_EXT CPP\r\nSOURCE_SUB 0\r\n"
                                          "SOURCE_DSP 0/proj/p.dsp\r\n");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], source("CPP;H", 1, "/src/", true, {"/src/old/legacy.cpp"}));
    EXPECT_EQ(sources[1], source("CPP", 0, "/proj/p.dsp", false));
}

// Only CR LF ends a line, so text split by bare line feeds holds no complete line and gives no
// source. Empty text gives none either.
TEST(ProjectFileRead, LineFeedsAloneEndNoLine) {
    EXPECT_TRUE(parseProjectFile("SOURCE_EXT CPP\nSOURCE_SUB 1\nSOURCE_DIR 1/src/\n").empty());
    EXPECT_TRUE(parseProjectFile("").empty());
}

// Line feeds are removed wherever they stand before the lines are taken apart. So "C\nPP" reads as
// CPP and "/s\nrc/" as /src/, and the leading line feed vanishes too.
TEST(ProjectFileRead, LineFeedsAreDroppedWhereverTheyStand) {
    const auto sources = parseProjectFile("\nSOURCE_EXT C\nPP\r\nSOURCE_DIR 1/s\nrc/\r\n");
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].exts, "CPP");
    EXPECT_EQ(sources[0].path, "/src/");
}

// Text after the last CR LF is not a line, so the unterminated second source line yields nothing.
TEST(ProjectFileRead, LastLineWithoutCarriageReturnIsNotTaken) {
    const auto sources = parseProjectFile("SOURCE_DIR 1/a/\r\nSOURCE_DIR 1/b/");
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].path, "/a/");
}

// Each value other than the exact text "0" gives 1. That includes "00", an empty value, a trailing
// space and a word.
TEST(ProjectFileRead, SubdirectoryFlagIsZeroOnlyForExactlyZero) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"00", 1}, {"", 1}, {"0 ", 1}, {"no", 1}};
    for (const auto& c : cases) {
        const auto sources =
            parseProjectFile(std::string("SOURCE_SUB ") + c.value + "\r\nSOURCE_DIR 1/a/\r\n");
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_EQ(sources[0].subdirs, c.expected) << '"' << c.value << '"';
    }
}

// SOURCE_EXT and SOURCE_SUB stay in force until a later line replaces them. Before any of them, a
// source gets empty exts and subdirs 1. The check state is never carried over; it comes from each
// source line's own digit.
TEST(ProjectFileRead, ValuesCarryFromBlockToBlock) {
    const auto sources = parseProjectFile("SOURCE_DIR 1/first/\r\n"
                                          "SOURCE_EXT H;C\r\nSOURCE_SUB 0\r\n"
                                          "SOURCE_DIR 0/second/\r\n"
                                          "SOURCE_DSP 1/third.dsp\r\n");
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0], source("", 1, "/first/", true));
    EXPECT_EQ(sources[1], source("H;C", 0, "/second/", false));
    EXPECT_EQ(sources[2], source("H;C", 0, "/third.dsp", true)); // own check state
}

// As these cases read, the first ten characters decide the keyword, the character at index 11 is
// the check digit and the path starts at index 12. So "SOURCE_DIRX7/odd" gives digit 7, checked,
// and path /odd/. A bare "SOURCE_DIR" has neither digit nor path.
TEST(ProjectFileRead, SourceLinesAndPaths) {
    const auto sources = parseProjectFile("SOURCE_DIR 1/src\r\n"     // slash appended
                                          "SOURCE_DSP 1/dir/\r\n"    // a directory now
                                          "SOURCE_DIRX7/odd\r\n"     // position 10 unread
                                          "SOURCE_DIR\r\n"           // no digit, no path
                                          "SOURCE_DSP 2/x.dsp\r\n"); // only 0 unchecks
    // Each of the five source lines, malformed or not, yields its own source.
    ASSERT_EQ(sources.size(), 5u);
    EXPECT_EQ(sources[0].path, "/src/");
    EXPECT_EQ(sources[1].path, "/dir/");
    EXPECT_EQ(sources[2].path, "/odd/");
    EXPECT_TRUE(sources[2].checked);
    EXPECT_EQ(sources[3].path, ""); // left empty: no search accepts it
    EXPECT_TRUE(sources[3].checked);
    EXPECT_TRUE(sources[4].checked);
}

// File lines before the first source line are dropped, and the lowercase keyword counts as such a
// file line. A SOURCE_EXT line between file lines only affects the next source, so /a/y.cpp still
// joins /a/. The empty line becomes an empty cleared entry of /b/.
TEST(ProjectFileRead, FileLinesBelongToTheSourceBeforeThem) {
    const auto sources = parseProjectFile("/before/any/source.cpp\r\n"
                                          "source_dir 1/lower/case/keyword\r\n"
                                          "SOURCE_DIR 1/a/\r\n"
                                          "/a/x.cpp\r\n"
                                          "SOURCE_EXT H\r\n"
                                          "/a/y.cpp\r\n"
                                          "SOURCE_DIR 1/b/\r\n"
                                          "\r\n");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].cleared, (std::vector<std::string>{"/a/x.cpp", "/a/y.cpp"}));
    EXPECT_EQ(sources[1].cleared, (std::vector<std::string>{""}));
}

// Matching is on whole paths, with ASCII letters folded to one case. Bytes outside ASCII must
// match exactly, and the empty path is a member like any other.
TEST(ProjectFileRead, ClearedFilesMatchWithoutRegardToCase) {
    const ClearedFiles cleared({"/SRC/OLD/Legacy.CPP", "/src/\xc3\xa4.c", ""});
    const struct {
        const char* path;
        bool cleared;
    } cases[] = {
        {"/src/old/legacy.cpp", true},
        {"/SRC/OLD/LEGACY.CPP", true},
        {"/src/old/legacy.cp", false},
        {"/src/old/legacy.cpp2", false},
        {"/src/old/legacy.cpq", false},
        {"/src/\xc3\xa4.c", true},
        {"/SRC/\xc3\xa4.C", true},
        {"/src/\xc3\x84.c", false}, // only A to Z fold, as the rule always did
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleared.contains(c.path), c.cleared) << c.path;
    // A default-constructed set holds no path.
    EXPECT_FALSE(ClearedFiles().contains("/a"));
}

// Matching once compared every found file with every file line: 200,000 files
// against 5,000 lines took more than a minute. The set must tick the same files.
TEST(ProjectFileRead, ClearedFilesTickTheSameFilesInBulk) {
    // Gives every index a distinct path, ending in ".cpp" for odd indexes and ".H" for even ones.
    const auto pathOf = [](int i) {
        return "/work/tree/module" + std::to_string(i % 97) + "/Sub" + std::to_string(i % 13) +
               "/file" + std::to_string(i) + (i % 2 ? ".cpp" : ".H");
    };
    std::vector<std::string> lines;
    // Every 20th index below 100,000 gives 5,000 lines, each needing the case fold to match.
    for (int i = 0; i < 100000; i += 20) {
        std::string line = pathOf(i);
        for (char& ch : line) // every other letter in the other case
            if ((&ch - line.data()) % 2 == 0 && ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 5000u);
    // Indexes 1 and 3 are not multiples of 20, so these near misses must leave the expected
    // results unchanged.
    lines.push_back(pathOf(1) + "x"); // near misses tick nothing
    lines.push_back(pathOf(3).substr(1));
    const ClearedFiles cleared(lines);
    int ticked = 0;
    for (int i = 0; i < 100000; ++i) {
        const bool isCleared = cleared.contains(pathOf(i));
        EXPECT_EQ(isCleared, i % 20 == 0) << pathOf(i);
        // Counts the files the set does not clear: 100,000 minus 5,000 gives 95,000.
        ticked += isCleared ? 0 : 1;
    }
    EXPECT_EQ(ticked, 95000);
}

// From these cases, accepted text is empty, or ends its last line with a carriage return, starts
// with a keyword and holds a source line. A bare line feed, a NUL, a leading non-keyword line or a
// cut-off last line rejects it.
TEST(ProjectFileRead, WhatHoldsTheStructureOfAProjectFile) {
    const std::string good =
        "SOURCE_EXT CPP\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1/src/\r\n/src/a.cpp\r\n";
    // The fill is deterministic, so a failure repeats on every run.
    std::string random(512, '\0');
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    const struct {
        const char* name;
        std::string text;
        bool project;
    } cases[] = {
        {"written by the writer", good, true},
        {"empty project", "", true},
        {"source line alone", "SOURCE_DSP 1/p.dsp\r\n", true},
        {"carriage returns only", "SOURCE_DIR 1/src/\r/src/a.cpp\r", true},
        {"line feeds only", "SOURCE_EXT CPP\nSOURCE_SUB 1\nSOURCE_DIR 1/src/\n", false},
        {"a bare line feed", "SOURCE_EXT CPP\r\nSOURCE_DIR 1/src/\n\r\n", false},
        {"cut off inside a line", good.substr(0, good.size() - 5), false},
        {"cut off after a carriage return", good.substr(0, 30), false}, // no source yet
        {"random bytes", random, false},
        {"random bytes ending in CR LF", random + "\r\n", false},
        {"NUL in a file line", "SOURCE_DIR 1/src/\r\n/src/a\0.cpp\r\n", false},
        {"text before the first keyword", "hello\r\nSOURCE_DIR 1/src/\r\n", false},
        {"keywords but no source", "SOURCE_EXT CPP\r\nSOURCE_SUB 1\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isProjectFileText(c.text), c.project) << c.name;
}

// Each source is written as SOURCE_EXT, SOURCE_SUB, then SOURCE_DIR for a path ending in a slash
// or SOURCE_DSP otherwise, with its check digit, then its cleared files. Every line ends in CR LF.
// Reading the text back and writing it again must give the same sources and the same bytes.
TEST(ProjectFileWrite, FormatAndRoundTripByteForByte) {
    const std::vector<ProjectSource> sources = {
        source("CPP;H", 1, "/src/", true, {"/src/old/legacy.cpp", "/src/B.H"}),
        source("CPP", 0, "/proj/p.dsp", false),
        source("BAS;FRM", 0, "/vb/", false, {"/vb/a.bas"}),
    };
    const std::string text = formatProjectFile(sources);
    EXPECT_EQ(text, "SOURCE_EXT CPP;H\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1/src/\r\n"
                    "/src/old/legacy.cpp\r\n/src/B.H\r\n"
                    "SOURCE_EXT CPP\r\nSOURCE_SUB 0\r\nSOURCE_DSP 0/proj/p.dsp\r\n"
                    "SOURCE_EXT BAS;FRM\r\nSOURCE_SUB 0\r\nSOURCE_DIR 0/vb/\r\n/vb/a.bas\r\n");
    const auto read = parseProjectFile(text);
    EXPECT_EQ(read, sources);
    EXPECT_EQ(formatProjectFile(read), text);
    EXPECT_EQ(formatProjectFile({}), "");
}

// The title shows only the part after the last slash, or "Untitled" when the path is empty. The
// question shows the whole path.
TEST(ProjectTexts, TitleQuestionAndMessage) {
    EXPECT_EQ(projectWindowTitle(""), "Untitled - Kestrum");
    EXPECT_EQ(projectWindowTitle("/home/u/p.qvd"), "p.qvd - Kestrum");
    EXPECT_EQ(projectWindowTitle("p.qvd"), "p.qvd - Kestrum");
    EXPECT_EQ(saveChangesQuestion(""), "Save your changes to Untitled ?");
    EXPECT_EQ(saveChangesQuestion("/a/p.qvd"), "Save your changes to /a/p.qvd ?");
    EXPECT_EQ(cantOpenProjectText("/a/p.qvd"), "Can't open project: /a/p.qvd");
}

} // namespace
} // namespace kestrum
