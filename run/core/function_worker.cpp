#include "run/core/function_worker.h"

#include <algorithm>

#include "run/core/metrics.h"

namespace kestrum {

FunctionTableWorker::FunctionTableWorker(std::vector<File> files)
    : files_(std::move(files)), made_(files_.size()), metrics_(files_.size()),
      states_(files_.size(), State::Pending), back_(files_.size()) {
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

std::optional<FileMetrics> FunctionTableWorker::measured(std::size_t i) {
    std::unique_lock lock(mutex_);
    if (i >= states_.size() || i < back_)
        return std::nullopt;
    analysed_.wait(lock, [&] { return states_[i] != State::Pending; });
    if (states_[i] == State::Unread)
        return std::nullopt;
    return metrics_[i];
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
        const bool read = make(j, made_[j], &metrics_[j]);
        {
            std::lock_guard lock(mutex_);
            states_[j] = read ? State::Read : State::Unread;
        }
        analysed_.notify_all();
    }
}

bool FunctionTableWorker::make(std::size_t j, FunctionTable& table, FileMetrics* metrics) {
    File& file = files_[j];
    // A file that cannot be read adds no functions; the run finds it so
    // itself and ends there.
    mtrc_lines* result = mtrc_code_Analyze(file.path.data(), file.language, 1, 0);
    if (result == nullptr)
        return false;
    table.addFile(file.path, *result);
    if (metrics != nullptr)
        *metrics = metricsOf(*result);
    mtrc_code_Release(result);
    return true;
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
