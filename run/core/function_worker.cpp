#include "run/core/function_worker.h"

#include <algorithm>

namespace kestrum {

FunctionTableWorker::FunctionTableWorker(std::vector<File> files)
    : files_(std::move(files)), made_(files_.size()), back_(files_.size()) {
    thread_ = std::thread(&FunctionTableWorker::run, this);
}

FunctionTableWorker::~FunctionTableWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable())
        thread_.join();
}

bool FunctionTableWorker::takeForRun(std::size_t i) {
    std::lock_guard lock(mutex_);
    if (i >= back_)
        return false;
    front_ = std::max(front_, i + 1);
    return true;
}

void FunctionTableWorker::run() {
    for (;;) {
        std::size_t j;
        {
            std::lock_guard lock(mutex_);
            if (stop_ || back_ <= front_)
                return;
            j = --back_;
        }
        make(j, made_[j]);
    }
}

void FunctionTableWorker::make(std::size_t j, FunctionTable& table) {
    File& file = files_[j];
    // A file the run could read but this thread cannot (it changed in
    // between, or memory ran out) adds no functions.
    if (mtrc_lines* result = mtrc_code_Analyze(file.path.data(), file.language, 1, 0)) {
        table.addFile(file.path, *result);
        mtrc_code_Release(result);
    }
}

FunctionTable FunctionTableWorker::finish(std::size_t count, FunctionTable runTable) {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Every file the thread took is done once it has stopped.
    if (thread_.joinable())
        thread_.join();
    count = std::min(count, files_.size());
    // Files below `count` that neither took (the run asked for fewer than it
    // measured) are made here.
    for (std::size_t j = front_; j < std::min(back_, count); ++j)
        make(j, runTable);
    for (std::size_t j = back_; j < count; ++j)
        runTable.append(made_[j]);
    return runTable;
}

} // namespace kestrum
