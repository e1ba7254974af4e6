// The function table made on a thread beside the run holds what the run
// would have gathered itself, for exactly the files the run measured.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run/core/function_worker.h"
#include "run/core/metrics.h"
#include "tests/TestFolder.h"

namespace kestrum {
namespace {

void expectSameTable(const FunctionTable& a, const FunctionTable& b) {
    ASSERT_EQ(a.fileCount(), b.fileCount());
    for (int i = 0; i < a.fileCount(); ++i)
        EXPECT_EQ(a.filePath(i), b.filePath(i));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const FunctionEntry& x = a[i];
        const FunctionEntry& y = b[i];
        EXPECT_EQ(a.name(x), b.name(y)) << i;
        EXPECT_EQ(x.file, y.file);
        EXPECT_EQ(x.startLine, y.startLine);
        EXPECT_EQ(x.lines, y.lines);
        EXPECT_EQ(x.effective, y.effective);
        EXPECT_EQ(x.comments, y.comments);
        EXPECT_EQ(x.blanks, y.blanks);
        EXPECT_EQ(x.cc, y.cc);
    }
}

// The table the run makes itself when it asks for the lists: the first
// `count` files, each analysed with its function list.
FunctionTable gathered(const std::vector<FunctionTableWorker::File>& files, std::size_t count) {
    FunctionTable table;
    for (std::size_t i = 0; i < count && i < files.size(); ++i) {
        std::string path = files[i].path;
        if (mtrc_lines* r = mtrc_code_Analyze(path.data(), files[i].language, 1, 0)) {
            table.addFile(path, *r);
            mtrc_code_Release(r);
        }
    }
    return table;
}

class FunctionWorker : public testing::Test {
protected:
    void SetUp() override {
        folder_.write("a.c",
                      "int a(int x) { if (x) return 1; return 0; }\nint b() { return 2; }\n");
        folder_.write("b.cpp", "struct S { int f() { return 1; } };\nvoid g() {}\n");
        folder_.write("none.h", "#define X 1\n");
        folder_.write("c.c", "static int h(void)\n{\n  while (1) {}\n}\n");
        files_ = {{folder_.path("a.c"), 1},
                  {folder_.path("b.cpp"), 0},
                  {folder_.path("none.h"), 0},
                  {folder_.path("gone.c"), 1}, // cannot be read: adds nothing
                  {folder_.path("c.c"), 1}};
    }

    TestFolder folder_{"kestrum-worker"};
    std::vector<FunctionTableWorker::File> files_;
};

// The run takes files from the front, as a run does, until it meets the
// thread, which takes them from the back; wherever they meet (the runs below
// meet it at different places), and wherever the run stops, the table holds
// the functions of the first `count` files in order.
TEST_F(FunctionWorker, GivesTheTableOfExactlyTheFilesMeasured) {
    for (int repeat = 0; repeat < 20; ++repeat) {
        for (std::size_t count = 0; count <= files_.size(); ++count) {
            SCOPED_TRACE("count " + std::to_string(count));
            FunctionTableWorker worker(files_);
            FunctionTable runTable;
            for (std::size_t i = 0; i < count; ++i) {
                if (!worker.takeForRun(i))
                    continue;
                std::string path = files_[i].path;
                if (mtrc_lines* r = mtrc_code_Analyze(path.data(), files_[i].language, 1, 0)) {
                    runTable.addFile(path, *r);
                    mtrc_code_Release(r);
                }
            }
            expectSameTable(worker.finish(count, std::move(runTable)), gathered(files_, count));
        }
    }
    // Taken whole by the run, or left whole to the thread.
    FunctionTableWorker worker(files_);
    const FunctionTable all = worker.finish(files_.size(), FunctionTable());
    expectSameTable(all, gathered(files_, files_.size()));
    ASSERT_EQ(all.fileCount(), 3); // a.c, b.cpp and c.c have functions
    EXPECT_EQ(all.name(all[0]), "a");
    EXPECT_EQ(all[0].cc, 2);
    EXPECT_EQ(all.name(all[all.size() - 1]), "h");
}

// The run writes the rows of the files the thread took from the thread's
// counts: they are the counts of the run's own analysis. A file the run
// took, or one the thread could not read, has none from the thread (the run
// analyses it, and says why it cannot be read).
TEST_F(FunctionWorker, CountsOfTheFilesTheThreadTookAreTheRunsOwn) {
    int fromThread = 0;
    for (int repeat = 0; repeat < 20; ++repeat) {
        FunctionTableWorker worker(files_);
        if (repeat % 2 == 0) {
            // Every other time the run starts only once the thread has the
            // last file (the first it takes), so that it surely took some;
            // the other times they race.
            const auto start = std::chrono::steady_clock::now();
            while (!worker.measured(files_.size() - 1)) {
                ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        for (std::size_t i = 0; i < files_.size(); ++i) {
            SCOPED_TRACE(files_[i].path);
            const bool runTakes = worker.takeForRun(i);
            const std::optional<FileMetrics> counts = worker.measured(i);
            std::string path = files_[i].path;
            mtrc_lines* r = mtrc_code_Analyze(path.data(), files_[i].language, 0, 0);
            if (runTakes || r == nullptr) {
                EXPECT_FALSE(counts.has_value());
            } else {
                ASSERT_TRUE(counts.has_value());
                EXPECT_EQ(*counts, metricsOf(*r));
                ++fromThread;
            }
            mtrc_code_Release(r);
        }
        worker.finish(files_.size(), FunctionTable());
    }
    EXPECT_GT(fromThread, 0);
}

TEST_F(FunctionWorker, GoesAwayWithoutBeingAsked) {
    // A window closed in the middle of a run: the thread stops and is waited for.
    for (int i = 0; i < 20; ++i)
        FunctionTableWorker worker(files_);
}

} // namespace
} // namespace kestrum
