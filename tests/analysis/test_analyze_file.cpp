// Analysing a file: reading it through the file layer, the language codes,
// and failures at every step leaving nothing open or allocated.
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer.h"
#include "file_helpers.h"
#include "function_place.h"
#include "search.h"

namespace {

using testing_files::FaultyFileSystem;
using testing_files::TempDir;

struct Released {
    void operator()(mtrc_lines* r) const { mtrc_code_Release(r); }
};
using Result = std::unique_ptr<mtrc_lines, Released>;

Result analyzePath(const std::string& path, int language, int functions = 0, int classes = 0) {
    return Result(mtrc_code_Analyze(const_cast<char*>(path.c_str()), language, functions, classes));
}

void expectSameCounts(const mtrc_lines& a, const mtrc_lines& b) {
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.comments, b.comments);
    EXPECT_EQ(a.blanks, b.blanks);
    EXPECT_EQ(a.effective, b.effective);
    EXPECT_EQ(a.functions, b.functions);
    EXPECT_EQ(a.cc_min, b.cc_min);
    EXPECT_EQ(a.cc_max, b.cc_max);
    EXPECT_EQ(a.cc_avg, b.cc_avg);
    EXPECT_EQ(a.classes, b.classes);
    EXPECT_EQ(a.structs, b.structs);
}

const char kCppSource[] = "// three functions\n"
                          "int a() { return 1; }\n"
                          "\n"
                          "int b(int x) { if (x) return 2; return 3; }\n"
                          "class K { };\n"
                          "int c() { return 4; }\n";

TEST(AnalyzeFile, EmptyPathGivesNullWithoutTouchingFiles) {
    FaultyFileSystem fs;
    EXPECT_EQ(tarnel::analyzeFile(fs, "", tarnel::LangCpp, true, true), nullptr);
    EXPECT_EQ(tarnel::analyzeFile(fs, nullptr, tarnel::LangCpp, true, true), nullptr);
    EXPECT_EQ(fs.calls, 0);
    char empty[] = "";
    EXPECT_EQ(mtrc_code_Analyze(empty, 0, 0, 0), nullptr);
}

// Whatever cannot be opened as a regular file gives null: a missing file, a
// directory (as on Windows) and a FIFO, which must not block the caller.
TEST(AnalyzeFile, WhatDoesNotOpenGivesNull) {
    TempDir dir;
    const std::string fifo = dir / "pipe.cpp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir / "missing.cpp", dir.mkdir("folder.cpp"), fifo}) {
        for (int language : {0, 1, 2})
            EXPECT_EQ(analyzePath(path, language), nullptr) << path << " as " << language;
    }
}

// Language 2 is Visual Basic, 1 is C; every other value is C++.
TEST(AnalyzeFile, LanguagesOtherThanOneAndTwoAnalyseAsCpp) {
    TempDir dir;
    const std::string path = dir.write("three.cpp", kCppSource);
    Result cpp = analyzePath(path, tarnel::LangCpp);
    ASSERT_TRUE(cpp);
    EXPECT_NE(cpp->functions, -1);
    for (int language : {3, 4, -1, 99}) {
        SCOPED_TRACE(language);
        Result other = analyzePath(path, language);
        ASSERT_TRUE(other);
        expectSameCounts(*other, *cpp);
    }
    Result vb = analyzePath(path, tarnel::LangVb);
    ASSERT_TRUE(vb);
    EXPECT_EQ(vb->functions, -1);
    EXPECT_EQ(vb->cc_avg, -1);
    EXPECT_EQ(vb->classes, -1);
    EXPECT_EQ(vb->structs, -1);
}

// The counts of the functions and classes do not depend on whether their
// lists are asked for; the lists come last function (class) first.
TEST(AnalyzeFile, ListsOnlyWhenAskedCountsAlways) {
    TempDir dir;
    const std::string path = dir.write("abc.cpp", "int a() { return 1; }\n"
                                                  "int b() { return 2; }\n"
                                                  "class K { int x; };\n"
                                                  "class L { int y; };\n"
                                                  "int c() { return 3; }\n");
    Result bare = analyzePath(path, 0, 0, 0);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->functions, 3);
    EXPECT_EQ(bare->cc_min, 1);
    EXPECT_EQ(bare->cc_max, 1);
    EXPECT_EQ(bare->cc_avg, 1);
    EXPECT_EQ(bare->classes, 2);
    EXPECT_EQ(bare->func_list, nullptr);
    EXPECT_EQ(bare->class_list, nullptr);

    Result functions = analyzePath(path, 0, 1, 0);
    ASSERT_TRUE(functions);
    expectSameCounts(*functions, *bare);
    std::vector<std::string> names;
    for (const mtrc_func* f = functions->func_list; f; f = f->next)
        names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(functions->class_list, nullptr);

    Result classes = analyzePath(path, 0, 0, 1);
    ASSERT_TRUE(classes);
    expectSameCounts(*classes, *bare);
    names.clear();
    for (const mtrc_class* c = classes->class_list; c; c = c->next)
        names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"L", "K"}));
    EXPECT_EQ(classes->func_list, nullptr);
}

// Without functions the complexity fields are 0; two slashes begin a
// comment in C++ only.
TEST(AnalyzeFile, NoFunctionsAndCommentsByLanguage) {
    TempDir dir;
    const std::string path = dir.write("plain.c", "// note\nint x;\n");
    Result cpp = analyzePath(path, tarnel::LangCpp);
    Result c = analyzePath(path, tarnel::LangC);
    ASSERT_TRUE(cpp);
    ASSERT_TRUE(c);
    EXPECT_EQ(cpp->functions, 0);
    EXPECT_EQ(cpp->cc_min, 0);
    EXPECT_EQ(cpp->cc_max, 0);
    EXPECT_EQ(cpp->cc_avg, 0);
    EXPECT_EQ(cpp->comments, 1);
    EXPECT_EQ(c->comments, 0);
}

// The file result equals the buffer result for each language and list flag.
TEST(AnalyzeFile, FileGivesTheBufferResult) {
    TempDir dir;
    const std::string text = kCppSource;
    const std::string path = dir.write("three.cpp", text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (int language : {0, 1, 2, 7}) {
        for (int lists : {0, 1}) {
            SCOPED_TRACE(language * 10 + lists);
            Result fromFile = analyzePath(path, language, lists, lists);
            Result fromBuffer(
                tarnel::analyzeBuffer(bytes, text.size(), language, lists != 0, lists != 0));
            ASSERT_TRUE(fromFile);
            ASSERT_TRUE(fromBuffer);
            expectSameCounts(*fromFile, *fromBuffer);
            if (!lists) {
                EXPECT_EQ(fromFile->func_list, nullptr);
                EXPECT_EQ(fromFile->class_list, nullptr);
            }
        }
    }
}

// A failure at any step of reading gives null and leaves no handle open and
// no memory held.
TEST(AnalyzeFile, FailureAtAnyStepLeavesNothingBehind) {
    TempDir dir;
    const std::string path = dir.write("a.bas", "x = 1\n' c\n");
    using Op = FaultyFileSystem::Op;
    for (Op op : {Op::Open, Op::Size, Op::Allocate, Op::Read}) {
        SCOPED_TRACE(static_cast<int>(op));
        FaultyFileSystem fs;
        fs.failing = op;
        EXPECT_EQ(tarnel::analyzeFile(fs, path.c_str(), tarnel::LangVb, true, true), nullptr);
        EXPECT_EQ(fs.openHandles, 0);
        EXPECT_EQ(fs.liveBlocks, 0);
    }
    FaultyFileSystem fs;
    Result r(tarnel::analyzeFile(fs, path.c_str(), tarnel::LangVb, false, false));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lines, 2);
    EXPECT_EQ(fs.openHandles, 0);
    EXPECT_EQ(fs.liveBlocks, 0);
}

// A file above 2 GiB does not fit the 32-bit counts: it is refused before
// any memory is asked for.
TEST(AnalyzeFile, FileAboveTwoGibIsRefusedWithoutAllocating) {
    TempDir dir;
    const std::string path = dir.write("huge.cpp", "int x;\n");
    FaultyFileSystem fs;
    fs.reportedSize = 0x80000000LL;
    EXPECT_EQ(tarnel::analyzeFile(fs, path.c_str(), tarnel::LangCpp, false, false), nullptr);
    EXPECT_EQ(fs.liveBlocks, 0);
    EXPECT_EQ(fs.openHandles, 0);
    fs.reportedSize = 0x7fffffffLL + 0x100000000LL;
    EXPECT_EQ(tarnel::analyzeFile(fs, path.c_str(), tarnel::LangCpp, false, false), nullptr);
}

// A file that shrinks between taking its size and reading it is analysed
// as far as it was read.
TEST(AnalyzeFile, ShortReadCountsTheBytesRead) {
    TempDir dir;
    const std::string path = dir.write("a.bas", "a\nb\nc\n");
    FaultyFileSystem fs;
    fs.shortRead = 4;
    Result r(tarnel::analyzeFile(fs, path.c_str(), tarnel::LangVb, false, false));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lines, 2);
    EXPECT_EQ(fs.liveBlocks, 0);
}

// The command line analyses from several threads at once; the results do
// not depend on what the other threads do.
TEST(AnalyzeFile, ConcurrentCallsGiveTheSameResults) {
    TempDir dir;
    const std::string cpp = dir.write("a.cpp", kCppSource);
    const std::string vb = dir.write("a.bas", "x = 1\n' c\n\n");
    Result cppOnce = analyzePath(cpp, 0, 1, 1);
    Result vbOnce = analyzePath(vb, 2);
    ASSERT_TRUE(cppOnce);
    ASSERT_TRUE(vbOnce);
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                Result c = analyzePath(cpp, 0, 1, 1);
                Result v = analyzePath(vb, 2);
                if (!c || !v || c->lines != cppOnce->lines || c->functions != cppOnce->functions ||
                    v->comments != vbOnce->comments || v->blanks != vbOnce->blanks)
                    ++mismatches[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(Release, AcceptsNullAndFullRecords) {
    mtrc_code_Release(nullptr);
    mtrc_file_ReleaseRecord(nullptr);
    // A record with both lists, built as the analyzers build them.
    auto* r = new mtrc_lines{};
    for (const char* name : {"a", "b"}) {
        char* text = new char[2]{name[0], '\0'};
        auto* f = new tarnel::FunctionRecord{};
        *static_cast<mtrc_func*>(f) = mtrc_func{text, 1, 0, 0, 1, 1, r->func_list};
        r->func_list = f;
        char* cls = new char[2]{name[0], '\0'};
        r->class_list = new mtrc_class{cls, r->class_list};
    }
    mtrc_code_Release(r); // the sanitizer build reports anything left over
}

// The analyzer makes a result's function records in one block; a list may
// still hold records made alone in front of them, and each goes its own way.
TEST(Release, FreesBlocksAndSingleRecordsOfOneList) {
    const std::string text = "int a() { return 1; }\nint b() { return 2; }\n";
    mtrc_lines* r = tarnel::analyzeCpp(reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), false, true, false);
    ASSERT_NE(r->func_list, nullptr);
    EXPECT_STREQ(r->func_list->name, "b");
    EXPECT_STREQ(r->func_list->next->name, "a");
    auto* alone = new tarnel::FunctionRecord{};
    alone->name = new char[2]{'c', '\0'};
    alone->next = r->func_list;
    r->func_list = alone;
    mtrc_code_Release(r); // the sanitizer build reports a leak or a double release
}

// The analyzer's own table of functions, which the command line takes, holds
// what the exported records hold, top to bottom; Visual Basic leaves it empty
// and a file that cannot be read gives null.
TEST(AnalyzeFile, FunctionTableHoldsWhatTheRecordsHold) {
    TempDir dir;
    const std::string path = dir.write("a.cpp", kCppSource);
    for (int language : {tarnel::LangCpp, tarnel::LangC}) {
        Result records = analyzePath(path, language, 1);
        tarnel::FoundFunctions found;
        Result table(
            tarnel::analyzeFileFunctions(tarnel::posixFileSystem(), path.c_str(), language, found));
        ASSERT_TRUE(records && table);
        expectSameCounts(*records, *table);
        EXPECT_EQ(table->func_list, nullptr);
        std::vector<const mtrc_func*> list;
        for (const mtrc_func* f = records->func_list; f; f = f->next)
            list.insert(list.begin(), f);
        ASSERT_EQ(found.functions.size(), 3u);
        ASSERT_EQ(list.size(), found.functions.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const tarnel::FunctionFacts& f = found.functions[i];
            EXPECT_EQ(found.name(f), list[i]->name);
            EXPECT_EQ(f.startLine, tarnel::functionStartLine(list[i]));
            EXPECT_EQ(f.lines, list[i]->lines);
            EXPECT_EQ(f.effective, list[i]->effective);
            EXPECT_EQ(f.comments, list[i]->comments);
            EXPECT_EQ(f.blanks, list[i]->blanks);
            EXPECT_EQ(f.cc, list[i]->cc);
        }
        EXPECT_EQ(found.name(found.functions[1]), "b");
        EXPECT_EQ(found.functions[1].cc, 2);
        EXPECT_EQ(found.functions[2].startLine, 6);
    }
    tarnel::FoundFunctions none;
    Result basic(tarnel::analyzeFileFunctions(tarnel::posixFileSystem(), path.c_str(),
                                              tarnel::LangVb, none));
    ASSERT_TRUE(basic);
    EXPECT_TRUE(none.functions.empty());
    EXPECT_EQ(tarnel::analyzeFileFunctions(tarnel::posixFileSystem(),
                                           (dir.path() + "missing.c").c_str(), tarnel::LangC, none),
              nullptr);
}

// A table used again for one file after another, as each worker of the
// command line uses its own, holds after each file what a new table would:
// across a file of more functions than one chunk holds, a smaller file, and
// chunks released on the way.
TEST(AnalyzeFile, FunctionTableUsedAgainHoldsEachFileAlone) {
    TempDir dir;
    std::string many;
    for (int k = 0; k < 2500; ++k)
        many += "int f" + std::to_string(k) + "(int a)\n{\n  if (a) return " + std::to_string(k) +
                ";\n  return 0;\n}\n";
    const std::string paths[] = {dir.write("many.c", many), dir.write("few.cpp", kCppSource),
                                 dir.write("many2.c", many)};
    const auto same = [](const tarnel::FoundFunctions& a, const tarnel::FoundFunctions& b) {
        ASSERT_EQ(a.functions.size(), b.functions.size());
        for (std::size_t i = 0; i < a.functions.size(); ++i) {
            const tarnel::FunctionFacts &x = a.functions[i], &y = b.functions[i];
            EXPECT_EQ(a.name(x), b.name(y)) << i;
            EXPECT_EQ(x.startLine, y.startLine) << i;
            EXPECT_EQ(x.lines, y.lines) << i;
            EXPECT_EQ(x.cc, y.cc) << i;
        }
    };
    tarnel::FoundFunctions reused;
    for (const std::string& path : paths) {
        reused.clear();
        tarnel::FoundFunctions fresh;
        Result a(tarnel::analyzeFileFunctions(tarnel::posixFileSystem(), path.c_str(),
                                              tarnel::LangC, reused));
        Result b(tarnel::analyzeFileFunctions(tarnel::posixFileSystem(), path.c_str(),
                                              tarnel::LangC, fresh));
        ASSERT_TRUE(a && b);
        same(reused, fresh);
    }
    EXPECT_EQ(reused.functions.size(), 2500u);
    EXPECT_EQ(reused.name(reused.functions[2499]), "f2499");
    EXPECT_EQ(reused.functions[2499].cc, 2);

    // Chunks released (as the records are made) are made anew when the
    // list fills again.
    tarnel::FunctionFactsList list;
    const auto fill = [&list] {
        for (int k = 0; k < 2500; ++k) {
            tarnel::FunctionFacts f;
            f.startLine = k;
            list.push_back(f);
        }
    };
    fill();
    list.releaseChunkOf(0);
    list.releaseChunkOf(2100);
    list.clear();
    EXPECT_TRUE(list.empty());
    fill();
    ASSERT_EQ(list.size(), 2500u);
    for (std::size_t k : {0u, 1023u, 1024u, 2047u, 2048u, 2499u})
        EXPECT_EQ(list[k].startLine, static_cast<int>(k));
}

} // namespace
