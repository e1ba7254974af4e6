// Matching found files against a project's unticked file lines, as opening a
// project and refreshing a source do.
//
//   bench_unticked [files] [lines]
//
// Generates `files` paths (100,000 by default) and `lines` unticked lines
// (5,000), every other one in changed letter case, and prints the time the
// set of case-folded lines takes to match every file, next to the time of
// comparing every file with every line, the way the rule used to work.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "project/core/project_file.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string pathOf(int i) {
    return "/home/build/work/project/module" + std::to_string(i % 211) + "/Source" +
           std::to_string(i % 17) + "/unit_" + std::to_string(i) + (i % 3 ? ".cpp" : ".H");
}

char upper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int lineCount = argc > 2 ? std::atoi(argv[2]) : 5000;
    if (files <= 0 || lineCount <= 0 || lineCount > files) {
        std::fprintf(stderr, "usage: bench_unticked [files] [lines <= files]\n");
        return 2;
    }
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files));
    for (int i = 0; i < files; ++i)
        paths.push_back(pathOf(i));
    std::vector<std::string> lines;
    const int step = files / lineCount;
    for (int i = 0; i < lineCount; ++i) {
        std::string line = paths[static_cast<std::size_t>(i * step)];
        if (i % 2)
            for (char& ch : line)
                ch = upper(ch);
        lines.push_back(line);
    }

    const auto start = Clock::now();
    const kestrum::ClearedFiles cleared(lines);
    int hashed = 0;
    for (const std::string& p : paths)
        hashed += cleared.contains(p) ? 1 : 0;
    const double hashedSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    const auto linearStart = Clock::now();
    int linear = 0;
    for (const std::string& p : paths)
        for (const std::string& line : lines)
            if (kestrum::samePathIgnoringCase(line, p)) {
                ++linear;
                break;
            }
    const double linearSeconds = std::chrono::duration<double>(Clock::now() - linearStart).count();

    std::printf("%d files against %d unticked lines: %d unticked\n", files, lineCount, hashed);
    std::printf("  hash set of folded lines: %.4f s\n", hashedSeconds);
    std::printf("  every file against every line: %.4f s (%d unticked)\n", linearSeconds, linear);
    return hashed == linear ? 0 : 1;
}
