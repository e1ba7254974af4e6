// A file metrics run's analysis, shared by the run and a thread beside it.
// The run goes through the files in order on the window's thread; the thread
// takes files from the end of the list, analysing each with its function
// list, until it meets the run. For the files the run takes, it analyses
// them itself and adds their functions; for those the thread has taken, it
// uses the thread's counts (waiting for the file the thread has on hand) and
// the thread's functions. So two cores share the work, the rows still come
// in order on the window's thread, and whenever the run stops, the files it
// measured that the thread took are already done: at most the thread's
// current file is waited for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run/core/columns.h"
#include "run/core/function_table.h"

namespace kestrum {

class FunctionTableWorker {
public:
    struct File {
        std::string path;
        int language = 0; // the analyzer's code, as the run chose it
    };

    // Starts the thread over `files`.
    explicit FunctionTableWorker(std::vector<File> files);
    // Stops after the file on hand and waits for the thread.
    ~FunctionTableWorker();
    FunctionTableWorker(const FunctionTableWorker&) = delete;
    FunctionTableWorker& operator=(const FunctionTableWorker&) = delete;

    // Called by the run for file i, in order, before it analyses the file:
    // true when the run makes the file's function list itself, false when
    // the thread has taken the file.
    bool takeForRun(std::size_t i);

    // The counts of file i, a file the thread has taken, once the thread has
    // analysed it; nothing when the thread could not read it (the run then
    // analyses it itself, and says why it cannot be read).
    std::optional<FileMetrics> measured(std::size_t i);

    // Stops the thread and gives the table of the first `count` files: those
    // of `runTable` (the functions of the files the run took, in order),
    // then those of the files below `count` that the thread took (or that
    // nobody took: they are made here). Called once.
    FunctionTable finish(std::size_t count, FunctionTable runTable);

private:
    void run();
    // Adds the functions of file j to `table`; false when it cannot be read.
    bool make(std::size_t j, FunctionTable& table, FileMetrics* metrics = nullptr);

    std::vector<File> files_;
    std::vector<FunctionTable> made_; // by file, for the files the thread took
    // By file, for the files the thread took: its counts, and whether it has
    // analysed the file (Read) or could not (Unread).
    enum class State : unsigned char { Pending, Read, Unread };
    std::vector<FileMetrics> metrics_;
    std::vector<State> states_;
    std::condition_variable analysed_;
    std::mutex mutex_;
    std::size_t front_ = 0; // files below this the run has taken
    std::size_t back_;      // files from this on the thread has taken
    bool stop_ = false;
    std::thread thread_;
};

} // namespace kestrum
