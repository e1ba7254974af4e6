// Fuzz target for the git index reader. The first byte's lowest bit asks
// for paths compared without case; the next four give, little end first,
// the length of the index file's bytes that follow them; the rest is served
// as the shared part of a split index. Whatever the reader takes must be
// whole: no entry without a path, every entry in order, and each one found
// by the lookups.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/git_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const bool ignoreCase = (data[0] & 1) != 0;
    const std::size_t length = std::min<std::size_t>(
        size - 5, std::size_t{data[1]} | std::size_t{data[2]} << 8 | std::size_t{data[3]} << 16 |
                      std::size_t{data[4]} << 24);
    const std::string index(reinterpret_cast<const char*>(data) + 5, length);
    const std::string shared(reinterpret_cast<const char*>(data) + 5 + length, size - 5 - length);
    kestrum::IndexPaths paths;
    const bool taken = paths.parse(
        index,
        [&shared](const std::string&, std::string& bytes) {
            bytes = shared;
            return true;
        },
        ignoreCase);
    if (!taken) {
        if (paths.size() != 0) {
            std::abort();
        }
        return 0;
    }
    const auto& entries = paths.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.path.empty() || (i > 0 && e.path < entries[i - 1].path) ||
            (e.stageZero && !paths.tracks(e.path)) || !paths.holdsBelow(e.path) ||
            !paths.holdsBelow("")) {
            std::abort();
        }
    }
    return 0;
}
