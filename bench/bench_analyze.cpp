// Throughput of the C and C++ analyzer, single thread, on bytes in memory.
//
//   bench_analyze [directory...]
//
// Prints MB/s for (a) generated C++ sources, (b) every C or C++ file under
// each directory given (read once so that it is in the page cache, then timed
// per file; the exported function, file read included, once with every file
// as C++ and once with ".c" files as C), with the throughput of merely summing
// the same bytes next to it and of reading each file as the library does and
// touching every byte (as fast as the compiler makes the loop, and one byte
// after another),
// (c) crafted inputs of 32 MB, each analysed in a child process of its own
// with and without the function list, in three rounds over the inputs: the
// best rate of three runs in the best and the worst round, and the peak
// memory the analysis adds to the input it holds, and (d) inputs that
// would make backward walks or forward scans quadratic, at doubling sizes:
// linear time shows as a steady rate.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analyzer.h"
#include "crafted_inputs.h"
#include "filelayer.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double mbPerSecond(std::size_t bytes, double secs) {
    return secs > 0 ? static_cast<double>(bytes) / 1e6 / secs : 0.0;
}

// Keeps the optimiser from dropping work whose result is not used.
volatile std::uint64_t g_sink = 0;

double analyzeSeconds(const std::string& text, int language, bool wantFunctions) {
    const auto start = Clock::now();
    mtrc_lines* r = tarnel::analyzeBuffer(reinterpret_cast<const unsigned char*>(text.data()),
                                          text.size(), language, wantFunctions, false);
    const auto end = Clock::now();
    g_sink = g_sink + static_cast<std::uint64_t>(r->lines);
    mtrc_code_Release(r);
    return seconds(end - start);
}

// mtrc_code_Analyze on the file, in `language`, without the lists.
double exportedSeconds(std::string& path, int language) {
    const auto start = Clock::now();
    mtrc_lines* r = mtrc_code_Analyze(path.data(), language, 0, 0);
    const auto end = Clock::now();
    mtrc_code_Release(r);
    return seconds(end - start);
}

// Reads the file as the library's analysis does and touches every byte:
// summed as the compiler likes (a vector at a time, where it vectorises the
// loop), or one byte after another (the empty asm keeps the sum in a register
// at every step, so no compiler turns the loop into vector code).
double readAndTouchSeconds(const std::string& path, bool byteAtATime) {
    const auto start = Clock::now();
    tarnel::WholeFile file(tarnel::posixFileSystem(), path.c_str());
    std::uint64_t sum = 0;
    if (file.ok()) {
        const unsigned char* data = file.data();
        if (byteAtATime) {
            for (std::size_t i = 0; i < file.size(); ++i) {
                sum += data[i];
                asm volatile("" : "+r"(sum));
            }
        } else {
            for (std::size_t i = 0; i < file.size(); ++i) {
                sum += data[i];
            }
        }
    }
    g_sink = g_sink + sum;
    return seconds(Clock::now() - start);
}

double sumSeconds(const std::string& text) {
    const auto start = Clock::now();
    std::uint64_t sum = 0;
    for (unsigned char c : text) {
        sum += c;
    }
    g_sink = g_sink + sum;
    return seconds(Clock::now() - start);
}

std::string generatedSource(std::size_t target) {
    static const char* kUnit =
        "/*\n * A generated unit with the usual mix of code, comments and literals.\n */\n"
        "#include <stdio.h>\n\n"
        "static int table[4][2] = { {1, 2}, {3, 4}, {5, 6}, {7, 8} };\n\n"
        "struct point {\n\tint x;\n\tint y;\n};\n\n"
        "class Shape : public Base {\npublic:\n    Shape(int w) : width(w) {}\n"
        "    int area() const { return width * width; }\nprivate:\n    int width;\n};\n\n"
        "int Shape_count(const struct point *p, int n)\n{\n\tint i, count = 0;\n\n"
        "\tfor (i = 0; i < n; i++) {\n\t\tif (p[i].x > 0 && p[i].y > 0 || p[i].x == -1) {\n"
        "\t\t\tcount++; // counted\n\t\t} else if (p[i].x < 0) {\n"
        "\t\t\tprintf(\"negative: %d\\n\", p[i].x);\n\t\t}\n\t}\n"
        "\twhile (count > 100)\n\t\tcount /= 2;\n\tswitch (n) {\n\tcase 0: return 0;\n"
        "\tcase 'a': return 1;\n\tdefault: break;\n\t}\n\treturn count;\n}\n\n";
    std::string text;
    while (text.size() < target) {
        text += kUnit;
    }
    return text;
}

bool isSourceFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".c" || ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".cc" ||
           ext == ".cxx" || ext == ".hh" || ext == ".hxx" || ext == ".inl";
}

bool readFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void benchDirectory(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             dir, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && isSourceFile(it->path())) {
            files.push_back(it->path());
        }
    }
    std::string text;
    std::size_t bytes = 0;
    for (const auto& f : files) { // brings every file into the page cache
        if (readFile(f, text)) {
            bytes += text.size();
        }
    }
    double cpp = 0, c = 0, cppFunctions = 0, sum = 0, whole = 0, wholeByExt = 0, touch = 0,
           touchBytes = 0;
    std::size_t count = 0;
    std::size_t largest = 0;
    for (const auto& f : files) {
        if (!readFile(f, text)) {
            continue;
        }
        largest = std::max(largest, text.size());
        // The same file analysed again runs faster (its branches have been
        // learnt, and the modes share most of them), so the modes take their
        // turns in every order: each goes first as often as the others, and
        // follows each other mode as often. (Turned only, C came right after
        // C++ in two files of three and C++ after the function list: C showed
        // 7 % faster than C++, which it is not on its own.)
        static constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                              {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (std::size_t k = 0; k < 3; ++k) {
            switch (kOrders[count % 6][k]) {
            case 0: cpp += analyzeSeconds(text, tarnel::LangCpp, false); break;
            case 1: c += analyzeSeconds(text, tarnel::LangC, false); break;
            default: cppFunctions += analyzeSeconds(text, tarnel::LangCpp, true); break;
            }
        }
        ++count;
        sum += sumSeconds(text);
        // The exported function, opening and reading the file included: with
        // every file as C++, and with the language kestrum picks by extension
        // on first use (C for ".c", C++ for the rest), each taking its turn at
        // going first.
        std::string path = f.string();
        const bool isC = f.extension() == ".c" || f.extension() == ".C";
        const int byExtension = isC ? mtrc_lang_c : mtrc_lang_cpp;
        if (count % 2 == 0) {
            whole += exportedSeconds(path, mtrc_lang_cpp);
            wholeByExt += exportedSeconds(path, byExtension);
        } else {
            wholeByExt += exportedSeconds(path, byExtension);
            whole += exportedSeconds(path, mtrc_lang_cpp);
        }
        touch += readAndTouchSeconds(path, false);
        touchBytes += readAndTouchSeconds(path, true);
    }
    std::printf("%s: %zu files, %.1f MB (largest %.1f MB)\n", dir.c_str(), files.size(),
                static_cast<double>(bytes) / 1e6, static_cast<double>(largest) / 1e6);
    std::printf("  analyze as C++             %8.0f MB/s\n", mbPerSecond(bytes, cpp));
    std::printf("  analyze as C               %8.0f MB/s\n", mbPerSecond(bytes, c));
    std::printf("  analyze as C++, functions  %8.0f MB/s\n", mbPerSecond(bytes, cppFunctions));
    std::printf("  mtrc_code_Analyze (C++)    %8.0f MB/s  (file read included)\n",
                mbPerSecond(bytes, whole));
    std::printf("  read and touch every byte  %8.0f MB/s  (the same file read)\n",
                mbPerSecond(bytes, touch));
    std::printf("  the same, a byte at a time %8.0f MB/s\n", mbPerSecond(bytes, touchBytes));
    std::printf("  mtrc_code_Analyze / read and touch  %.2f  (%.2f against a byte at a time)\n",
                touch > 0 ? touch / whole : 0.0, touchBytes > 0 ? touchBytes / whole : 0.0);
    std::printf("  mtrc_code_Analyze, .c as C %8.0f MB/s  (%.2f of read and touch)\n",
                mbPerSecond(bytes, wholeByExt), touch > 0 ? touch / wholeByExt : 0.0);
    std::printf("  sum every byte             %8.0f MB/s\n", mbPerSecond(bytes, sum));
}

// A figure of this process from /proc/self/status, in kB; -1 when missing.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
        }
    }
    return -1;
}

constexpr int kCraftedRuns = 3;

struct CraftedFigures {
    double mbPerSecond = 0;
    double extraMb = 0; // peak resident memory above what the process held with the input
};

// Analyses the input in a child process, so that the peak resident memory is
// that of this analysis alone: the child builds the input, resets its peak to
// what it holds then, and reports the peak reached during the analysis.
bool craftedInChild(const crafted::Input& in, std::size_t size, bool wantFunctions,
                    CraftedFigures& out) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const std::string text = in.make(size);
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f); // the peak starts again from what is resident now
            std::fclose(f);
        }
        const long before = statusKb("VmRSS");
        // The best of three analyses, as the other rates are bests: one run
        // of a third of a second moved by a third with the host's load. Each
        // analysis gives its memory back, so the peak is that of one.
        double best = 1e9;
        for (int run = 0; run < kCraftedRuns; ++run) {
            best = std::min(best, analyzeSeconds(text, 0, wantFunctions));
        }
        CraftedFigures figures;
        figures.mbPerSecond = mbPerSecond(text.size(), best);
        const long peak = statusKb("VmHWM");
        figures.extraMb = before < 0 || peak < 0 ? -1 : static_cast<double>(peak - before) / 1024.0;
        const ssize_t written = write(fds[1], &figures, sizeof figures);
        _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &out, sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The host's load comes in spells that outlast one input's runs: the inputs
// go round this many times, one after another, and each shows the best of
// its rounds beside the worst.
constexpr int kCraftedRounds = 3;

void benchCrafted() {
    constexpr std::size_t kSize = std::size_t{32} << 20;
    std::printf("crafted inputs, 32 MB each in a child process, the best of %d runs in each\n"
                "of %d rounds taken in turn over the inputs: the best round's rate, and with\n"
                "the lists off the worst round's beside it; memory is the peak the analysis\n"
                "adds to the input, and in brackets (input + that) / input:\n",
                kCraftedRuns, kCraftedRounds);
    std::printf("  %-26s %9s %7s %9s %16s %16s\n", "", "MB/s", "worst", "MB/s", "memory", "memory");
    std::printf("  %-26s %9s %7s %9s %16s %16s\n", "", "no lists", "round", "functions", "no lists",
                "functions");
    // One analysis first that is not shown: the first child otherwise runs
    // on a machine not yet busy (its first figure was up to 45 % below the
    // same run's next ones).
    CraftedFigures warmUp;
    (void)craftedInChild(crafted::kInputs[0], kSize, false, warmUp);
    struct Mode {
        bool ok = true;
        double best = 0, worst = 0, extraMb = 0;
    };
    constexpr std::size_t kCount = std::size(crafted::kInputs);
    std::array<std::array<Mode, 2>, kCount> modes{};
    for (int round = 0; round < kCraftedRounds; ++round) {
        for (std::size_t k = 0; k < kCount; ++k) {
            for (const bool wantFunctions : {false, true}) {
                Mode& mode = modes[k][wantFunctions ? 1 : 0];
                CraftedFigures f;
                if (!craftedInChild(crafted::kInputs[k], kSize, wantFunctions, f)) {
                    mode.ok = false;
                    continue;
                }
                mode.best = std::max(mode.best, f.mbPerSecond);
                mode.worst = round == 0 ? f.mbPerSecond : std::min(mode.worst, f.mbPerSecond);
                mode.extraMb = std::max(mode.extraMb, f.extraMb);
            }
        }
    }
    for (std::size_t k = 0; k < kCount; ++k) {
        const Mode& off = modes[k][0];
        const Mode& on = modes[k][1];
        std::printf("  %-26s", crafted::kInputs[k].label);
        if (off.ok) {
            std::printf(" %9.0f %7.0f", off.best, off.worst);
        } else {
            std::printf(" %9s %7s", "failed", "");
        }
        if (on.ok) {
            std::printf(" %9.0f", on.best);
        } else {
            std::printf(" %9s", "failed");
        }
        for (const Mode* m : {&off, &on}) {
            if (m->ok) {
                std::printf(" %6.1f MB (%4.1fx)", m->extraMb,
                            1.0 + m->extraMb * 1048576.0 / static_cast<double>(kSize));
            } else {
                std::printf(" %16s", "failed");
            }
        }
        std::printf("\n");
    }
}

void benchPathological() {
    std::printf("pathological inputs (MB/s at 1, 2, 4, 8 MB; with the function list):\n");
    for (const crafted::Input& in : crafted::kInputs) {
        std::printf("  %-26s", in.label);
        for (std::size_t mb : {1, 2, 4, 8}) {
            const std::string text = in.make(mb << 20);
            std::printf(" %8.0f", mbPerSecond(text.size(), analyzeSeconds(text, 0, true)));
            std::fflush(stdout);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // First, while this process is small: each child starts as a copy of it.
    if (std::getenv("BENCH_SKIP_PATHOLOGICAL") == nullptr) {
        benchCrafted();
    }
    const std::string generated = generatedSource(64 << 20);
    double best = 1e9, bestC = 1e9, bestSum = 1e9;
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, analyzeSeconds(generated, tarnel::LangCpp, false));
        bestC = std::min(bestC, analyzeSeconds(generated, tarnel::LangCpp, true));
        bestSum = std::min(bestSum, sumSeconds(generated));
    }
    std::printf("generated C++ source, %.1f MB:\n", static_cast<double>(generated.size()) / 1e6);
    std::printf("  analyze as C++             %8.0f MB/s\n", mbPerSecond(generated.size(), best));
    std::printf("  analyze as C++, functions  %8.0f MB/s\n", mbPerSecond(generated.size(), bestC));
    std::printf("  sum every byte             %8.0f MB/s\n",
                mbPerSecond(generated.size(), bestSum));
    for (int i = 1; i < argc; ++i) {
        benchDirectory(argv[i]);
    }
    if (std::getenv("BENCH_SKIP_PATHOLOGICAL") == nullptr) {
        benchPathological();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
