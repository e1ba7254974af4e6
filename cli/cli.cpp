#include "cli/cli.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "cli/exclusions.h"
#include "cli/findings.h"
#include "cli/formats.h"
#include "cli/function_list.h"
#include "cli/git_filter.h"
#include "cli/sources.h"
#include "filelayer.h"
#include "function_place.h"
#include "project/core/project_file.h"
#include "project/core/source_path.h"
#include "run/core/columns.h"
#include "run/core/escape.h"
#include "run/core/file_writer.h"
#include "run/core/input_file.h"
#include "run/core/language.h"
#include "run/core/metrics.h"
#include "run/core/reports.h"
#include "run/core/text_output.h"
#include "tarnel.h"

namespace kestrum {

namespace {

// The help text in two parts around the list of column letters, which
// columnLettersUsage() writes from the column table.
constexpr const char* kUsageHead =
    "Usage: kestrum [OPTIONS] SOURCE...\n"
    "Measures C, C++ and Visual Basic sources: lines, effective, comment and blank\n"
    "lines, functions, classes, structs and cyclomatic complexity.\n"
    "\n"
    "Each SOURCE is a directory (searched for the extension list), a .dsp or .vbp\n"
    "project file, a .qvd project (its checked sources and files) or a single\n"
    "source file. Each file is measured once, however many sources reach it.\n"
    "\n"
    "Options:\n"
    "  -x, --exts LIST       extensions searched in directories, .dsp and .vbp files\n"
    "                        (default \"C;CPP;CC;CXX;H;HPP;HH;HXX;BAS;FRM;CLS;CTL;PAG;\n"
    "                        DOB;DSR\")\n"
    "      --no-subdirs      do not search the subdirectories of directories\n"
    "      --exclude-dir DIR leave out folders named DIR, or the folder path DIR,\n"
    "                        anywhere below a source (repeatable)\n"
    "      --exclude GLOB    leave out files whose path relative to their source\n"
    "                        matches GLOB; ** crosses folders (repeatable)\n"
    "      --no-ignore       also measure the files git ignores in a work tree\n"
    "      --git-tracked     measure only the files git tracks\n"
    "      --files-from FILE also measure the files named in FILE, one a line\n"
    "                        (- for standard input)\n"
    "  -0, --null            names in --files-from end with NUL, not a line feed\n"
    "  -l, --lang MODE       cpp, c, vb, or ext (by file extension, the default)\n"
    "      --cpp-exts LIST   extensions measured as C++ with -l ext (\"CPP;HPP;H\")\n"
    "      --c-exts LIST     extensions measured as C with -l ext (\"C\")\n"
    "      --vb-exts LIST    extensions measured as Visual Basic with -l ext\n"
    "                        (\"BAS;FRM;CLS;CTL;PAG;DOB;DSR\")\n"
    "      --default-lang L  cpp, c or vb for other extensions (cpp)\n"
    "  -f, --format FORMAT   text (the default), csv, json, or for the limits\n"
    "                        sarif or checkstyle\n"
    "      --crlf            end text lines with CR LF, as Orbek's text file does\n"
    "      --columns LETTERS text and csv columns in order, A (file name) first:\n";
constexpr const char* kUsageTail =
    "      --full-path       show full paths instead of file names\n"
    "  -o, --output FILE     write to FILE (replaced only when complete, keeping its\n"
    "                        permissions; a link's target is written, a device\n"
    "                        or FIFO is written in place)\n"
    "      --list functions  list every function with its file and line instead\n"
    "                        of the files\n"
    "      --sort KEY        order of the list: cc, lines, name or file\n"
    "      --top N           list only the first N functions\n"
    "      --functions FILE  function report of one file\n"
    "      --classes FILE    class report of one file\n"
    "      --max-cc N        report functions whose cyclomatic complexity is above N\n"
    "      --max-lines N     report functions of more than N lines\n"
    "                        (each as path:line: warning: ... on standard error;\n"
    "                        exit status 3 when there is one)\n"
    "  -j, --jobs N          analyse on N threads (default: the number of cores)\n"
    "  -q, --quiet           no progress line on a terminal\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "How each number is counted, and why it differs from other tools:\n"
    "/usr/share/doc/kestrum/metrics.md (docs/metrics.md in the sources). A line of\n"
    "code with a comment counts as both; a line of only braces and semicolons is\n"
    "neither; with -l c, // is code. Complexity: 1 + each if, while, for, case and\n"
    "each && or || in an if or while condition; ?:, else, default and catch add\n"
    "nothing. Visual Basic: lines only (functions and complexity show -1).\n"
    "\n"
    "Exit status: 0 success; 1 something was left out and named on standard error\n"
    "(a file that could not be read, a folder that could not be listed, a missing\n"
    "source of a project; the rest is reported); 2 usage error, a source that\n"
    "cannot be searched, a file that is not a project file, or results that could\n"
    "not be written; 3 a function above --max-cc or --max-lines.\n";

// The help text's indent of option descriptions and its widest line.
constexpr std::size_t kUsageIndent = 24;
constexpr std::size_t kUsageWidth = 79;

// "A name, B lines, ..., N structs (default ABCDEFGHIJKLMN)": each column's
// letter and short name, filled into lines of the help text's indent and width.
std::string columnLettersUsage() {
    std::vector<std::string> words;
    std::string all;
    for (const FileColumn& c : kFileColumnTable) {
        words.push_back(std::string(1, c.letter) + ' ' + c.usageName + ',');
        all += c.letter;
    }
    words.back().pop_back();
    words.push_back("(default " + all + ")");
    const std::string indent(kUsageIndent, ' ');
    std::string text;
    std::string line;
    for (const std::string& word : words) {
        // Each "letter name," item is placed whole, so that a letter never
        // ends a line apart from its name ("J avg CC," has a space inside).
        if (!line.empty() && kUsageIndent + line.size() + 1 + word.size() > kUsageWidth) {
            text += indent + line + '\n';
            line.clear();
        }
        line += line.empty() ? word : ' ' + word;
    }
    text += indent + line + '\n';
    return text;
}

std::string usageText() {
    return kUsageHead + columnLettersUsage() + kUsageTail;
}

enum class Format { Text, Csv, Json, Sarif, Checkstyle };

struct Options {
    std::vector<std::string> sources;     // absolute
    std::vector<std::string> sourceNames; // as given
    std::string exts = "C;CPP;CC;CXX;H;HPP;HH;HXX;BAS;FRM;CLS;CTL;PAG;DOB;DSR";
    bool subdirs = true;
    Exclusions exclusions;
    bool noIgnore = false;
    bool gitTracked = false;
    std::string filesFrom; // "-": standard input
    bool nulSeparated = false;
    int mode = LangModeByExtension;
    std::string cppExts = "CPP;HPP;H";
    std::string cExts = "C";
    std::string vbExts = "BAS;FRM;CLS;CTL;PAG;DOB;DSR";
    int defaultLanguage = LangModeCpp;
    Format format = Format::Text;
    bool crlf = false;
    ColumnOrder order = defaultColumnOrder();
    bool fullPath = false;
    std::string output; // absolute, empty: standard output
    bool listFunctions = false;
    std::optional<FunctionOrder> sort;
    std::size_t top = 0;
    std::string functionsFile; // absolute
    std::string classesFile;   // absolute
    std::optional<long long> maxCc;
    std::optional<long long> maxLines;
    int jobs = 0; // 0: one per core
    bool quiet = false;

    bool gates() const { return maxCc || maxLines; }
    // The analyzer's function records are wanted: for the list or a limit.
    bool wantFunctions() const { return listFunctions || gates(); }
};

// A usage or source error: the message and exit status 2.
struct UsageError {
    std::string message;
};

bool emptyExtensionList(std::string_view list) {
    return list.find_first_not_of(" ;") == std::string_view::npos;
}

// One word an option takes: its value, and whether the usage error lists it
// (an alias is accepted without being listed).
template <typename T> struct Choice {
    const char* word;
    T value;
    bool listed = true;
};

// The value of the word `given` for `option`, or a usage error naming what
// was wanted (`what`) and the words accepted.
template <typename T>
T parseChoice(const std::string& option, const char* what, const std::string& given,
              std::initializer_list<Choice<T>> choices) {
    std::string words;
    for (const Choice<T>& c : choices) {
        if (given == c.word)
            return c.value;
        if (c.listed)
            words += std::string(words.empty() ? "" : ", ") + c.word;
    }
    throw UsageError{option + ": unknown " + what + " '" + given + "' (" + words + ")"};
}

int parseLanguage(const std::string& name, bool allowExt, const std::string& option) {
    if (!allowExt)
        return parseChoice<int>(option, "language", name,
                                {{"cpp", LangModeCpp},
                                 {"c++", LangModeCpp, false},
                                 {"c", LangModeC},
                                 {"vb", LangModeVb}});
    return parseChoice<int>(option, "language", name,
                            {{"cpp", LangModeCpp},
                             {"c++", LangModeCpp, false},
                             {"c", LangModeC},
                             {"vb", LangModeVb},
                             {"ext", LangModeByExtension}});
}

long long parseNumber(const std::string& text, const std::string& option, long long min) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9)
        throw UsageError{option + ": '" + text + "' is not a number"};
    const long long value = std::stoll(text);
    if (value < min)
        throw UsageError{option + ": " + text + " is too small"};
    return value;
}

enum class Parsed { Run, Help, Version };

Parsed parseArgs(const std::vector<std::string>& args, Options& o) {
    const std::string cwd = currentDirectory();
    bool endOfOptions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
            o.sources.push_back(absolutePath(arg, cwd));
            o.sourceNames.push_back(arg);
            continue;
        }
        if (arg == "--") {
            endOfOptions = true;
            continue;
        }
        // "--name=value" and "-jN" forms.
        std::optional<std::string> attached;
        if (arg.starts_with("--")) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                attached = arg.substr(eq + 1);
                arg.resize(eq);
            }
        } else if (arg.size() > 2) {
            attached = arg.substr(2);
            arg.resize(2);
        }
        const auto value = [&]() -> std::string {
            if (attached)
                return *attached;
            if (i + 1 >= args.size())
                throw UsageError{arg + ": a value is missing"};
            return args[++i];
        };
        const auto flag = [&]() {
            if (attached)
                throw UsageError{arg + ": takes no value"};
        };
        if (arg == "-h" || arg == "--help") {
            flag();
            return Parsed::Help;
        } else if (arg == "-V" || arg == "--version") {
            flag();
            return Parsed::Version;
        } else if (arg == "-x" || arg == "--exts") {
            o.exts = value();
            if (emptyExtensionList(o.exts))
                throw UsageError{arg + ": the extension list is empty"};
        } else if (arg == "--no-subdirs") {
            flag();
            o.subdirs = false;
        } else if (arg == "--exclude-dir") {
            const std::string dir = value();
            if (dir.find_first_not_of('/') == std::string::npos)
                throw UsageError{arg + ": the folder name is empty"};
            o.exclusions.addFolder(dir);
        } else if (arg == "--exclude") {
            const std::string glob = value();
            if (glob.empty())
                throw UsageError{arg + ": the pattern is empty"};
            o.exclusions.addGlob(glob);
        } else if (arg == "--no-ignore") {
            flag();
            o.noIgnore = true;
        } else if (arg == "--git-tracked") {
            flag();
            o.gitTracked = true;
        } else if (arg == "--files-from") {
            o.filesFrom = value();
            if (o.filesFrom.empty())
                throw UsageError{arg + ": the file name is empty"};
        } else if (arg == "-0" || arg == "--null") {
            flag();
            o.nulSeparated = true;
        } else if (arg == "-l" || arg == "--lang") {
            o.mode = parseLanguage(value(), true, arg);
        } else if (arg == "--cpp-exts") {
            o.cppExts = value();
        } else if (arg == "--c-exts") {
            o.cExts = value();
        } else if (arg == "--vb-exts") {
            o.vbExts = value();
        } else if (arg == "--default-lang") {
            o.defaultLanguage = parseLanguage(value(), false, arg);
        } else if (arg == "-f" || arg == "--format") {
            o.format = parseChoice<Format>(arg, "format", value(),
                                           {{"text", Format::Text},
                                            {"csv", Format::Csv},
                                            {"json", Format::Json},
                                            {"sarif", Format::Sarif},
                                            {"checkstyle", Format::Checkstyle}});
        } else if (arg == "--crlf") {
            flag();
            o.crlf = true;
        } else if (arg == "--columns") {
            std::string why;
            const auto order = parseColumnLetters(value(), why);
            if (!order)
                throw UsageError{arg + ": " + why};
            o.order = *order;
        } else if (arg == "--full-path") {
            flag();
            o.fullPath = true;
        } else if (arg == "-o" || arg == "--output") {
            o.output = absolutePath(value(), cwd);
        } else if (arg == "--list") {
            o.listFunctions = parseChoice<bool>(arg, "list", value(), {{"functions", true}});
        } else if (arg == "--sort") {
            o.sort = parseChoice<FunctionOrder>(arg, "key", value(),
                                                {{"cc", FunctionOrder::Complexity},
                                                 {"lines", FunctionOrder::Lines},
                                                 {"name", FunctionOrder::Name},
                                                 {"file", FunctionOrder::File}});
        } else if (arg == "--top") {
            o.top = static_cast<std::size_t>(parseNumber(value(), arg, 1));
        } else if (arg == "--functions") {
            o.functionsFile = absolutePath(value(), cwd);
        } else if (arg == "--classes") {
            o.classesFile = absolutePath(value(), cwd);
        } else if (arg == "--max-cc") {
            o.maxCc = parseNumber(value(), arg, 0);
        } else if (arg == "--max-lines") {
            o.maxLines = parseNumber(value(), arg, 0);
        } else if (arg == "-j" || arg == "--jobs") {
            o.jobs = static_cast<int>(parseNumber(value(), arg, 1));
        } else if (arg == "-q" || arg == "--quiet") {
            flag();
            o.quiet = true;
        } else {
            throw UsageError{"unknown option '" + args[i] + "'"};
        }
    }
    const bool reports = !o.functionsFile.empty() || !o.classesFile.empty();
    const bool files = !o.sources.empty() || !o.filesFrom.empty();
    if (!files && !reports)
        throw UsageError{"no SOURCE given (see kestrum --help)"};
    if (files && reports)
        throw UsageError{"--functions and --classes take no SOURCE or --files-from"};
    if (reports && (o.gates() || o.listFunctions))
        throw UsageError{"--max-cc, --max-lines and --list need SOURCEs, "
                         "not --functions or --classes"};
    if ((o.sort || o.top) && !o.listFunctions)
        throw UsageError{"--sort and --top order the list of --list functions"};
    if ((o.format == Format::Sarif || o.format == Format::Checkstyle) &&
        (reports || o.listFunctions))
        throw UsageError{"-f sarif and -f checkstyle report the functions above "
                         "--max-cc or --max-lines"};
    if (o.nulSeparated && o.filesFrom.empty())
        throw UsageError{"-0 separates the names of --files-from"};
    if (o.noIgnore && o.gitTracked)
        throw UsageError{"--no-ignore and --git-tracked cannot be used together"};
    return Parsed::Run;
}

// The extension tables of the -l ext mode; empty in the other modes.
LanguageTables languageTables(const Options& o) {
    return o.mode == LangModeByExtension
               ? makeLanguageTables(o.cppExts, o.cExts, o.vbExts, o.defaultLanguage)
               : LanguageTables{};
}

// The measured values of one file.
struct FileResult {
    bool ok = false;
    int language = LangModeCpp;
    FileMetrics metrics;
    std::string error;                  // why it could not be read
    std::vector<FunctionRow> functions; // every function for the list, else those above a limit
    std::vector<char> functionNames;    // the bytes the rows' names show
    std::string row; // the file's line of the text report, made where it was measured
    // Of the aligned function list's columns, made with its rows (only for
    // that list: every file's entry would grow by half for it).
    std::unique_ptr<ListExtents> extents;
};

bool aboveLimit(int cc, int lines, const Options& o) {
    return (o.maxCc && cc > *o.maxCc) || (o.maxLines && lines > *o.maxLines);
}

bool aboveLimit(const FunctionRow& f, const Options& o) {
    return aboveLimit(f.cc, f.lines, o);
}

// A row of a file's own list: the file is the one that holds it, and the row
// names it only once it joins the rows of other files.
FunctionRow functionRow(const tarnel::FunctionFacts& f, std::string_view name) {
    return FunctionRow{0,          f.startLine, name, f.lines,          f.effective,
                       f.comments, f.blanks,    f.cc, isPlainName(name)};
}

// `found` is the worker's table of functions, used again for every file: its
// room stays, and each file keeps only a copy of its names of their size.
void analyzeOne(WorkFile& file, FileResult& result, const LanguageTables& tables, const Options& o,
                tarnel::FoundFunctions& found) {
    result.language = chooseLanguage(o.mode, tables, file.path);
    const bool wantFunctions = o.wantFunctions() && result.language != LangModeVb;
    // The functions come as the analyzer's own table (chunks of counts and
    // one array of names), not as a record and a name to free for each.
    found.clear();
    mtrc_lines* r = wantFunctions
                        ? tarnel::analyzeFileFunctions(tarnel::posixFileSystem(), file.path.c_str(),
                                                       result.language, found)
                        : mtrc_code_Analyze(file.path.data(), result.language, 0, 0);
    if (!r) {
        result.error = readFailure(file.path);
        return;
    }
    result.ok = true;
    result.metrics = metricsOf(*r);
    mtrc_code_Release(r);
    // The text report's line is made here, on the worker's thread, so that
    // the report at the end only has to join the lines.
    if (o.format == Format::Text && !o.listFunctions) {
        // Room for the path and the numbers at once, rather than growing
        // the line a cell at a time.
        result.row.reserve(file.path.size() + 128);
        appendFileRowLine(result.row, o.order, file.path, result.metrics, o.fullPath,
                          o.crlf ? kCrLf : kLf);
    }
    if (o.listFunctions) {
        // The rows show the names in the result's copy of the table's.
        result.functionNames.assign(found.names.begin(), found.names.end());
        result.functions.reserve(found.functions.size());
        for (const tarnel::FunctionFacts& f : found.functions)
            result.functions.push_back(
                functionRow(f, {result.functionNames.data() + f.nameStart, f.nameLength}));
        if (o.format == Format::Text && !result.functions.empty()) {
            result.extents = std::make_unique<ListExtents>();
            for (const FunctionRow& row : result.functions)
                result.extents->add(row);
        }
        return;
    }
    // With the limits alone, only the names of the functions above them are
    // kept, copied into a block of their own size.
    std::size_t kept = 0;
    for (const tarnel::FunctionFacts& f : found.functions)
        if (aboveLimit(f.cc, f.lines, o))
            kept += f.nameLength;
    result.functionNames.reserve(kept);
    for (const tarnel::FunctionFacts& f : found.functions) {
        if (!aboveLimit(f.cc, f.lines, o))
            continue;
        const std::string_view name = found.name(f);
        const std::size_t start = result.functionNames.size();
        result.functionNames.insert(result.functionNames.end(), name.begin(), name.end());
        result.functions.push_back(
            functionRow(f, {result.functionNames.data() + start, name.size()}));
    }
}

// The files of a run with their results. The walk puts each file in as it
// finds it; the workers take them in that order, waiting only while the walk
// is behind them. Entries live in blocks that double in size and never move,
// so a worker keeps its entry while more are put in, and a large tree's
// entries take a few blocks rather than one each. The count of entries is
// published after each entry is made, so a worker reaches an entry that is
// in without taking the lock: with two workers and more, a lock taken for
// every file goes back and forth between the cores. Only the walk (one
// thread) puts entries in.
class WorkQueue {
public:
    struct Entry {
        WorkFile file;
        FileResult result;
    };

    WorkQueue() = default;
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    ~WorkQueue() {
        const std::size_t size = size_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < size; ++i)
            at(i).~Entry();
        for (Entry* block : blocks_)
            ::operator delete(block);
    }

    void push(WorkFile&& file) {
        const std::size_t i = size_.load(std::memory_order_relaxed);
        const Place place = placeOf(i);
        // A block's memory is taken as it is: its pages are touched only as
        // entries are made in them.
        if (place.offset == 0) {
            const std::size_t count = kFirstBlock << place.block;
            if (count > SIZE_MAX / sizeof(Entry))
                throw std::bad_alloc();
            blocks_[place.block] = static_cast<Entry*>(::operator new(count * sizeof(Entry)));
        }
        new (blocks_[place.block] + place.offset) Entry{std::move(file), {}};
        // The count goes out before the look at the waiting workers, and a
        // worker counts itself waiting before its look at the count: one of
        // the two sees the other, so no worker sleeps past its entry.
        size_.store(i + 1, std::memory_order_seq_cst);
        if (waiting_.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard lock(mutex_);
            more_.notify_all();
        }
    }

    // No more files: waiting workers see the end.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        more_.notify_all();
    }

    // Entry `i`, once it is in; null when the queue closed without it.
    Entry* wait(std::size_t i) {
        if (i < size_.load(std::memory_order_acquire))
            return &at(i);
        std::unique_lock lock(mutex_);
        waiting_.fetch_add(1, std::memory_order_seq_cst);
        more_.wait(lock, [&] { return i < size_.load(std::memory_order_seq_cst) || closed_; });
        waiting_.fetch_sub(1, std::memory_order_relaxed);
        return i < size_.load(std::memory_order_acquire) ? &at(i) : nullptr;
    }

    std::size_t size() const { return size_.load(std::memory_order_acquire); }

    // Entry `i`; only once no worker is left.
    Entry& operator[](std::size_t i) { return at(i); }
    const Entry& operator[](std::size_t i) const { return at(i); }

private:
    // Block b holds kFirstBlock << b entries, those from kFirstBlock * (2^b - 1) on.
    static constexpr std::size_t kFirstBlock = 1024;
    struct Place {
        std::size_t block, offset;
    };
    static Place placeOf(std::size_t i) {
        const std::size_t block = std::bit_width(i / kFirstBlock + 1) - 1;
        return {block, i - kFirstBlock * ((std::size_t{1} << block) - 1)};
    }
    Entry& at(std::size_t i) const {
        const Place place = placeOf(i);
        return blocks_[place.block][place.offset];
    }

    // Enough blocks for any index a std::size_t holds.
    static constexpr std::size_t kBlocks = 64 - std::bit_width(kFirstBlock) + 2;
    std::array<Entry*, kBlocks> blocks_{};
    std::atomic<std::size_t> size_{0};
    std::atomic<int> waiting_{0};
    std::mutex mutex_;
    std::condition_variable more_;
    bool closed_ = false;
};

// Shared progress of the worker threads, read by the progress line.
struct Progress {
    // Every worker takes its next file here: a cache line of its own, so
    // that the other fields' readers do not lose theirs each time.
    alignas(64) std::atomic<std::size_t> next{0};
    alignas(64) std::atomic<bool> cancelled{false};
    // Counted only for the progress line.
    std::atomic<std::size_t> filesDone{0};
    std::atomic<long long> bytesDone{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
};

// How many files a worker takes at once: up to 16 while the queue is far
// ahead of the workers, fewer and fewer towards its end, so that the workers
// still finish together. Taking neighbouring entries together keeps each
// cache line of the entries with one core, and the count they all take
// from moves between the cores a sixteenth as often.
std::size_t filesToTake(const WorkQueue& queue, const Progress& progress, int workers) {
    const std::size_t in = queue.size();
    const std::size_t taken = progress.next.load(std::memory_order_relaxed);
    if (in <= taken)
        return 1;
    const std::size_t share = (in - taken) / (8 * static_cast<std::size_t>(workers));
    return std::clamp<std::size_t>(share, 1, 16);
}

void printProgress(std::ostream& err, const Progress& p, std::size_t total,
                   std::chrono::steady_clock::time_point start) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double mb = static_cast<double>(p.bytesDone.load()) / 1e6;
    char line[160];
    std::snprintf(line, sizeof line, "\r%zu of %zu files, %.1f MB, %.1f MB/s\x1b[K",
                  p.filesDone.load(), total, mb, seconds > 0 ? mb / seconds : 0.0);
    err << line << std::flush;
}

// The progress line as the main thread draws it while it measures files
// itself: once every quarter of a second, between two files.
struct ProgressLine {
    std::ostream& err;
    std::size_t total;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point next;

    void update(const Progress& progress) {
        const auto now = std::chrono::steady_clock::now();
        if (now < next)
            return;
        printProgress(err, progress, total, start);
        next = now + std::chrono::milliseconds(250);
    }
};

// The largest table of functions a worker keeps for its next file: far above
// what real sources need (the kernel tree's files hold at most about a
// thousand functions and 27 KB of names each), far below what a crafted file
// can make it hold.
constexpr std::size_t kKeptTableNames = std::size_t{1} << 20;
constexpr std::size_t kKeptTableFunctions = 16 * tarnel::FunctionFactsList::kChunk;

void worker(WorkQueue& queue, Progress& progress, const Options& o, const LanguageTables& tables,
            int workers, bool showProgress, ProgressLine* line = nullptr) {
    std::size_t i = 0, end = 0; // the files taken and not yet measured
    tarnel::FoundFunctions found;
    while (!progress.cancelled.load(std::memory_order_relaxed)) {
        if (i == end) {
            const std::size_t count = filesToTake(queue, progress, workers);
            i = progress.next.fetch_add(count, std::memory_order_relaxed);
            end = i + count;
        }
        WorkQueue::Entry* entry = queue.wait(i++);
        if (!entry)
            break;
        analyzeOne(entry->file, entry->result, tables, o, found);
        // A table grown large by one file (each file keeps its own copy of
        // what it needs) is let go rather than held through the rest of the run.
        if (found.names.capacity() > kKeptTableNames ||
            found.functions.size() > kKeptTableFunctions)
            found = {};
        if (showProgress) {
            // The walk opens no file; the sizes are asked for the progress line only.
            struct stat st {};
            if (::stat(entry->file.path.c_str(), &st) == 0)
                progress.bytesDone.fetch_add(st.st_size, std::memory_order_relaxed);
            progress.filesDone.fetch_add(1, std::memory_order_relaxed);
            if (line)
                line->update(progress);
        }
    }
    std::lock_guard lock(progress.mutex);
    if (--progress.running == 0)
        progress.finished.notify_all();
}

// The thread sanitizer follows descriptors by their numbers across the
// process, so it takes the same number in two tables for a race.
#if defined(__SANITIZE_THREAD__)
constexpr bool kOwnFileTables = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kOwnFileTables = false;
#else
constexpr bool kOwnFileTables = true;
#endif
#else
constexpr bool kOwnFileTables = true;
#endif

// A worker on a thread of its own. With more than one, each takes a table
// of open files of its own first: every open and close takes the table's
// lock, and two workers opening tens of thousands of files would pass that
// lock between the cores at every file. The workers open and close only
// their own files. Where the system refuses (a sandbox that forbids the
// call), the shared table serves as before.
void workerThread(WorkQueue& queue, Progress& progress, const Options& o,
                  const LanguageTables& tables, int workers, bool showProgress) {
    if (kOwnFileTables && workers > 1)
        (void)::unshare(CLONE_FILES);
    worker(queue, progress, o, tables, workers, showProgress);
}

// The files of a run in its order with their results, where the workers
// left them, and what was left out. The run's order differs from the walk's
// only in that each source's part is reversed: a table of places gives it,
// and no entry is moved or copied once measured.
class RunFiles {
public:
    std::size_t size() const { return order_.size(); }
    const WorkFile& file(std::size_t k) const { return (*queue_)[order_[k]].file; }
    const FileResult& result(std::size_t k) const { return (*queue_)[order_[k]].result; }
    FileResult& result(std::size_t k) { return (*queue_)[order_[k]].result; }

    std::vector<std::string> leftOut;

private:
    friend RunFiles collectAndAnalyze(const Options&, const tarnel::FileSystem&, bool,
                                      std::ostream&);
    std::unique_ptr<WorkQueue> queue_;
    std::vector<std::size_t> order_; // the entry of each place
};

// The names of the --files-from list.
std::vector<std::string> listedNames(const Options& o) {
    std::string contents, error;
    if (o.filesFrom == "-") {
        // Standard input may be a pipe: read it to its end.
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw UsageError{std::string("standard input: cannot read: ") +
                                 std::strerror(errno)};
            }
            if (contents.size() + static_cast<std::size_t>(got) > kListFileLimit)
                throw UsageError{"standard input: " + tooLargeText(kListFileLimit)};
            contents.append(buffer, static_cast<std::size_t>(got));
        }
    } else if (!readInputFile(absolutePath(o.filesFrom, currentDirectory()), kListFileLimit,
                              contents, error)) {
        throw UsageError{o.filesFrom + ": cannot read the list of files: " + error};
    }
    return splitFileList(contents, o.nulSeparated);
}

// Walks the sources and reads the list of files on this thread while the
// workers measure what was found so far.
void collectFiles(const Options& o, SourceCollector& collector) {
    try {
        for (std::size_t i = 0; i < o.sources.size(); ++i)
            collector.addSource(o.sources[i], o.sourceNames[i]);
    } catch (const SourceError& e) {
        throw UsageError{e.message};
    }
    if (!o.filesFrom.empty()) {
        const std::string cwd = currentDirectory();
        for (const std::string& name : listedNames(o))
            collector.addListedFile(absolutePath(name, cwd), name);
    }
}

// The threads a run measures on (-j, else the number of cores), and its
// function list is written on.
int jobsOf(const Options& o) {
    int jobs = o.jobs;
    if (jobs <= 0)
        jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // More threads than this only cost memory; the disk and cores are the limit.
    return std::min(jobs, 256);
}

RunFiles collectAndAnalyze(const Options& o, const tarnel::FileSystem& fs, bool showProgress,
                           std::ostream& err) {
    const LanguageTables tables = languageTables(o);
    const int jobs = jobsOf(o);

    RunFiles run;
    run.queue_ = std::make_unique<WorkQueue>();
    WorkQueue& queue = *run.queue_;
    Progress progress;
    const auto start = std::chrono::steady_clock::now();
    // With more than one job, this thread is one of the workers once its
    // walk is done: a thread more than there are jobs would only take turns
    // with them on the cores while the walk runs. With one job the walk has
    // a thread of its own beside the worker, so that listing and measuring
    // still go on at the same time.
    const int started = jobs > 1 ? jobs - 1 : 1;
    std::vector<std::thread> threads;
    progress.running = started;
    for (int t = 0; t < started; ++t) {
        try {
            threads.emplace_back(workerThread, std::ref(queue), std::ref(progress), std::cref(o),
                                 std::cref(tables), jobs, showProgress);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones running share the work.
            std::lock_guard lock(progress.mutex);
            progress.running -= started - t;
            break;
        }
    }
    const auto stopWorkers = [&] {
        queue.close();
        for (std::thread& t : threads)
            t.join();
    };

    std::optional<GitFilter> git;
    if (o.gitTracked)
        git.emplace(GitFilter::Mode::Tracked);
    else if (!o.noIgnore)
        git.emplace(GitFilter::Mode::Ignored);
    SourceRules rules;
    rules.exts = o.exts;
    rules.subdirs = o.subdirs;
    rules.exclusions = o.exclusions.empty() ? nullptr : &o.exclusions;
    rules.git = git ? &*git : nullptr;
    rules.fs = &fs;
    SourceCollector collector(rules, [&queue](WorkFile&& f) { queue.push(std::move(f)); });
    try {
        collectFiles(o, collector);
    } catch (...) {
        // The run ends: the workers stop after the file each is on.
        progress.cancelled = true;
        stopWorkers();
        throw;
    }
    queue.close();
    // The walk's own data goes while the workers measure: freeing tens of
    // thousands of entries at the end would keep a core waiting.
    collector.endWalk();
    git.reset();
    const std::size_t total = queue.size();
    // The run's order is known once the walk ends: each source's files as
    // its search lists them.
    run.order_ = collector.runOrder();
    if (jobs > 1 || threads.empty()) {
        {
            std::lock_guard lock(progress.mutex);
            ++progress.running;
        }
        ProgressLine line{err, total, start, {}};
        worker(queue, progress, o, tables, jobs, showProgress, showProgress ? &line : nullptr);
    }
    {
        std::unique_lock lock(progress.mutex);
        while (progress.running > 0) {
            if (showProgress)
                printProgress(err, progress, total, start);
            progress.finished.wait_for(lock, std::chrono::milliseconds(250));
        }
    }
    stopWorkers();
    if (showProgress) {
        printProgress(err, progress, total, start);
        err << "\r\x1b[K" << std::flush;
    }
    run.leftOut = collector.take().leftOut;
    return run;
}

void appendJsonNumberField(std::string& out, const char* name, long long value, bool comma) {
    out += '"';
    out += name;
    out += "\":";
    appendDecimal(out, value);
    if (comma)
        out += ',';
}

// A count that Visual Basic files do not have: null there.
void appendJsonCountField(std::string& out, const char* name, long long value, bool measured,
                          bool comma) {
    if (measured) {
        appendJsonNumberField(out, name, value, comma);
        return;
    }
    out += '"';
    out += name;
    out += "\":null";
    if (comma)
        out += ',';
}

// "kestrum: PATH: why" on the messages stream.
void tell(std::ostream& err, const std::string& path, const std::string& why) {
    err << "kestrum: " << escapeControls(path) << ": " << why << "\n";
}

// The path a finding names: relative to the current directory when the file
// is below it (as compilers print what they were given, and as code-scanning
// services expect paths from the checkout's root), absolute otherwise.
std::string findingPath(const std::string& path, const std::string& cwd) {
    if (cwd.size() > 1 && path.size() > cwd.size() + 1 && path.starts_with(cwd) &&
        path[cwd.size()] == '/')
        return path.substr(cwd.size() + 1);
    return path;
}

// Every function above a limit, file by file in the run's order, each file
// top to bottom; a function above both limits gives two findings.
std::vector<Finding> findingsOf(const Options& o, const RunFiles& run) {
    std::vector<Finding> findings;
    if (!o.gates())
        return findings;
    const std::string cwd = currentDirectory();
    for (std::size_t i = 0; i < run.size(); ++i) {
        const FileResult& result = run.result(i);
        if (!result.ok)
            continue;
        std::string path;
        for (const FunctionRow& f : result.functions) {
            if (!aboveLimit(f, o))
                continue;
            if (path.empty())
                path = findingPath(run.file(i).path, cwd);
            if (o.maxCc && f.cc > *o.maxCc)
                findings.push_back(Finding{path, f.line, std::string(f.name),
                                           Finding::Rule::Complexity, f.cc, *o.maxCc});
            if (o.maxLines && f.lines > *o.maxLines)
                findings.push_back(Finding{path, f.line, std::string(f.name), Finding::Rule::Lines,
                                           f.lines, *o.maxLines});
        }
    }
    return findings;
}

// Whether a file of `language` has the value of `column` (JSON null when not).
bool measures(int language, const FileColumn& column) {
    return language != LangModeVb || column.basicMeasures;
}

// The counts of one group of files (a language, or the run) for JSON: a count
// that Visual Basic files do not have is summed over the others only.
struct JsonTotals {
    long long files = 0;
    std::array<MetricTotal, kSummedMetricCount> metrics{};
    std::array<long long, kSummedMetricCount> measured{}; // files that have the count

    void add(const FileMetrics& m, int language) {
        ++files;
        for (int i = 0; i < kSummedMetricCount; ++i) {
            const int column = columnOfSummedMetric(i);
            if (!measures(language, kFileColumnTable[column]))
                continue;
            metrics[i].add(columnValue(m, column));
            ++measured[i];
        }
    }

    void append(std::string& out) const {
        out += '{';
        appendJsonNumberField(out, "files", files, true);
        for (int i = 0; i < kSummedMetricCount; ++i) {
            const MetricTotal& t = metrics[i];
            const long long n = measured[i];
            out += '"';
            out += kFileColumnTable[columnOfSummedMetric(i)].jsonName;
            out += "\":{";
            appendJsonCountField(out, "total", t.total, n > 0, true);
            appendJsonCountField(out, "average", n ? t.total / n : 0, n > 0, true);
            appendJsonCountField(out, "minimum", t.minimum, n > 0, true);
            appendJsonCountField(out, "maximum", t.maximum, n > 0, false);
            out += i + 1 < kSummedMetricCount ? "}," : "}";
        }
        out += '}';
    }
};

// Bumped when a field changes its meaning or goes away; new fields may come
// without a change.
constexpr int kJsonFormatVersion = 2;

void appendFindingsJson(std::string& out, const std::vector<Finding>& findings) {
    out += "\"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        out += i ? ",\n" : "\n";
        out += '{';
        appendJsonNameField(out, "path", f.path);
        out += ",\"line\":" + decimal(f.line) + ",";
        appendJsonNameField(out, "function", f.name);
        out += ",\"rule\":\"";
        out += ruleId(f.rule);
        out += "\",\"value\":" + decimal(f.value) + ",\"limit\":" + decimal(f.limit) + "}";
    }
    out += "]";
}

// Gathers output and hands it to the sink in pieces of about kPiece bytes.
// One piece's room is used again for the next: the pages of a fresh block
// of the whole output's size would each cost a fault when first written,
// which for a report of tens of thousands of files is more than the copying.
// The file reports are written through it.
class PieceWriter {
public:
    static constexpr std::size_t kPiece = std::size_t{64} << 10;

    explicit PieceWriter(const TextSink& sink) : sink_(sink) { out.reserve(kPiece + 4096); }
    // Hands over what has gathered once it reaches a piece.
    void lineDone() {
        if (out.size() >= kPiece) {
            sink_(out);
            out.clear();
        }
    }
    void finish() {
        if (!out.empty())
            sink_(out);
        out.clear();
    }

    std::string out;

private:
    const TextSink& sink_;
};

void writeJsonResults(const Options& o, const RunFiles& files, const std::vector<Finding>& findings,
                      PieceWriter& writer) {
    const std::vector<std::string>& leftOut = files.leftOut;
    std::string& out = writer.out;
    out += "{\n\"format_version\": " + decimal(kJsonFormatVersion) + ",\n";
    out += "\"kestrum_version\": \"" KESTRUM_VERSION "\",\n";
    out += "\"files\": [";
    JsonTotals run;
    std::array<JsonTotals, kLanguageCount> languages{};
    std::array<bool, kLanguageCount> present{};
    bool first = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileResult& r = files.result(i);
        if (!r.ok)
            continue;
        const FileMetrics& m = r.metrics;
        const int language = isLanguage(r.language) ? r.language : LangModeCpp;
        run.add(m, language);
        languages[language].add(m, language);
        present[language] = true;
        out += first ? "\n{" : ",\n{";
        first = false;
        appendJsonNameField(out, kFileColumnTable[ColFileName].jsonName, files.file(i).relative());
        out += ',';
        appendJsonNameField(out, "absolute_path", files.file(i).path);
        out += ",\"language\":\"";
        out += languageName(language);
        out += '"';
        // Every column after the file name, in table order, whatever --columns shows.
        for (int c = ColFileName + 1; c < kFileColumnCount; ++c) {
            const FileColumn& column = kFileColumnTable[c];
            out += ',';
            appendJsonCountField(out, column.jsonName, columnValue(m, c),
                                 measures(language, column), false);
        }
        out += '}';
        writer.lineDone();
    }
    out += "\n],\n\"totals\": ";
    run.append(out);
    out += ",\n\"languages\": {";
    bool firstLanguage = true;
    for (int language = LangModeCpp; language < kLanguageCount; ++language) {
        if (!present[language])
            continue;
        out += firstLanguage ? "\n\"" : ",\n\"";
        firstLanguage = false;
        out += languageName(language);
        out += "\": ";
        languages[language].append(out);
    }
    out += "},\n\"unreadable\": [";
    first = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files.result(i).ok)
            continue;
        out += first ? "\n{" : ",\n{";
        first = false;
        appendJsonNameField(out, "path", files.file(i).relative());
        out += ',';
        appendJsonNameField(out, "absolute_path", files.file(i).path);
        out += ",\"reason\":";
        appendJsonString(out, files.result(i).error);
        out += '}';
        writer.lineDone();
    }
    out += "],\n\"left_out\": [";
    for (std::size_t i = 0; i < leftOut.size(); ++i) {
        out += i ? ",\n" : "\n";
        appendJsonString(out, leftOut[i]);
    }
    out += "]";
    if (o.gates()) {
        out += ",\n";
        appendFindingsJson(out, findings);
    }
    out += "\n}\n";
}

// The file report of a run (or the limits' report), written to `sink` piece
// by piece.
void writeFileResults(const Options& o, const RunFiles& run, const std::vector<Finding>& findings,
                      const TextSink& sink) {
    if (o.format == Format::Sarif) {
        sink(sarifLog(findings, KESTRUM_VERSION));
        return;
    }
    if (o.format == Format::Checkstyle) {
        sink(checkstyleReport(findings, KESTRUM_VERSION));
        return;
    }
    PieceWriter writer(sink);
    std::string& out = writer.out;
    if (o.format == Format::Json) {
        writeJsonResults(o, run, findings, writer);
    } else if (o.format == Format::Text) {
        const std::string_view eol = o.crlf ? kCrLf : kLf;
        RunTotals totals;
        int analysed = 0;
        appendTitleLine(out, o.order, eol);
        for (std::size_t i = 0; i < run.size(); ++i) {
            const FileResult& r = run.result(i);
            if (!r.ok)
                continue;
            ++analysed;
            out += r.row;
            writer.lineDone();
            totals.addFile(r.metrics, o.order);
        }
        out += eol;
        const Report report = fileMetricsReport(totals, o.order, analysed);
        appendWithEol(out, report.text, eol);
    } else { // CSV
        const int shown = shownColumnCount(o.order);
        appendCsvHeader(out, o.order);
        for (std::size_t i = 0; i < run.size(); ++i) {
            const FileResult& r = run.result(i);
            if (!r.ok)
                continue;
            appendCsvField(out, run.file(i).path);
            for (int k = 1; k < shown; ++k) {
                out += ',';
                appendDecimal(out, columnValue(r.metrics, o.order[k]));
            }
            out += "\r\n";
            writer.lineDone();
        }
    }
    writer.finish();
}

// The function list of a run, written to `sink` piece by piece: a large
// tree's list runs to a hundred megabytes and more.
void writeFunctionList(const Options& o, RunFiles& run, const TextSink& sink) {
    // The paths of the files that have rows; the others are never shown.
    std::vector<std::string> paths(run.size());
    for (std::size_t i = 0; i < run.size(); ++i)
        if (!run.result(i).functions.empty())
            paths[i] = run.file(i).path;
    // The list's parts are made on as many threads as the run measured on.
    const int threads = jobsOf(o);
    const auto write = [&](const FunctionRows& rows) {
        if (o.format == Format::Csv)
            writeFunctionListCsv(rows, paths, sink, threads);
        else if (o.format == Format::Json)
            writeFunctionListJson(rows, paths, sink, threads);
        else
            writeFunctionListText(rows, paths, sink, threads);
    };
    const FunctionOrder order = o.sort.value_or(FunctionOrder::Place);
    if (order == FunctionOrder::Place && o.top == 0) {
        // Every row in the run's order: the files' own lists, where they are.
        std::vector<std::span<const FunctionRow>> byFile(run.size());
        std::optional<ListExtents> extents;
        if (o.format == Format::Text)
            extents.emplace();
        for (std::size_t i = 0; i < run.size(); ++i) {
            byFile[i] = run.result(i).functions;
            if (extents && run.result(i).extents)
                extents->add(*run.result(i).extents);
        }
        write(FunctionRows::byFile(std::move(byFile), extents));
        return;
    }
    std::vector<FunctionRow> rows;
    std::size_t count = 0;
    for (std::size_t i = 0; i < run.size(); ++i)
        count += run.result(i).functions.size();
    rows.reserve(count);
    for (std::size_t i = 0; i < run.size(); ++i) {
        for (const FunctionRow& row : run.result(i).functions) {
            rows.push_back(row);
            rows.back().file = static_cast<std::uint32_t>(i);
        }
        run.result(i).functions = {};
    }
    orderFunctions(rows, order, paths, o.top);
    write(rows);
}

// Appends `text` with a final line ending when it has none.
void appendReportText(std::string& out, const std::string& text, std::string_view eol) {
    appendWithEol(out, text, eol);
    if (!text.ends_with('\n'))
        out += eol;
}

// The function report's text for a Visual Basic file.
constexpr const char* kBasicFunctions = "Visual Basic functions are not measured.";

// The function and class reports of single files. Returns the exit status.
int formatFileReports(const Options& o, std::string& out, std::ostream& err) {
    const std::string_view eol = o.crlf ? kCrLf : kLf;
    int status = ExitOk;
    struct Analysed {
        std::string path;
        mtrc_lines* result = nullptr;
        ~Analysed() { mtrc_code_Release(result); }
    };
    // The function report takes the language a run of the file's folder
    // would; the class report is always made as C++, as Orbek makes it.
    Analysed functions{o.functionsFile}, classes{o.classesFile};
    const int language = functions.path.empty()
                             ? LangModeCpp
                             : chooseLanguage(o.mode, languageTables(o), functions.path);
    const bool basic = language == LangModeVb;
    if (!functions.path.empty()) {
        functions.result = mtrc_code_Analyze(functions.path.data(), language, basic ? 0 : 1, 0);
        if (!functions.result) {
            tell(err, functions.path, readFailure(functions.path));
            status = ExitUnreadable;
        }
    }
    if (!classes.path.empty()) {
        classes.result = mtrc_code_Analyze(classes.path.data(), LangModeCpp, 0, 1);
        if (!classes.result) {
            tell(err, classes.path, readFailure(classes.path));
            status = ExitUnreadable;
        }
    }
    // The lists hold the last record first; every form lists them so.
    std::vector<const mtrc_func*> funcs;
    if (functions.result)
        for (const mtrc_func* f = functions.result->func_list; f; f = f->next)
            funcs.push_back(f);
    std::vector<const char*> names;
    if (classes.result)
        for (const mtrc_class* c = classes.result->class_list; c; c = c->next)
            names.push_back(c->name ? c->name : "");

    if (o.format == Format::Text) {
        if (functions.result)
            appendReportText(out,
                             basic ? std::string(kBasicFunctions)
                                   : functionReport(functions.path, *functions.result).text,
                             eol);
        if (functions.result && classes.result)
            out += eol;
        if (classes.result)
            appendReportText(out, classReport(classes.path, *classes.result), eol);
    } else if (o.format == Format::Csv) {
        if (functions.result) {
            out += "Function,Lines,Effective,Comment,Blank,Cyc.Cmplx\r\n";
            for (const mtrc_func* f : funcs) {
                appendCsvField(out, f->name ? f->name : "");
                for (int v : {f->lines, f->effective, f->comments, f->blanks, f->cc}) {
                    out += ',';
                    appendDecimal(out, v);
                }
                out += "\r\n";
            }
        }
        if (functions.result && classes.result)
            out += "\r\n";
        if (classes.result) {
            out += "Class\r\n";
            for (const char* name : names) {
                appendCsvField(out, name);
                out += "\r\n";
            }
        }
    } else {
        out += "{";
        if (functions.result) {
            const mtrc_lines& r = *functions.result;
            out += "\n\"functions\": {";
            appendJsonNameField(out, "path", functions.path);
            out += ",\"language\":\"";
            out += languageName(language);
            out += "\",";
            appendJsonCountField(out, "count", r.functions, !basic, false);
            out += ",\"list\":";
            out += basic ? "null" : "[";
            for (std::size_t i = 0; i < funcs.size(); ++i) {
                const mtrc_func* f = funcs[i];
                out += i ? ",\n" : "\n";
                out += '{';
                appendJsonNameField(out, "name", f->name ? f->name : "");
                out += ",\"line\":" + decimal(tarnel::functionStartLine(f)) + ',';
                appendJsonNumberField(out, "lines", f->lines, true);
                appendJsonNumberField(out, "effective", f->effective, true);
                appendJsonNumberField(out, "comments", f->comments, true);
                appendJsonNumberField(out, "blanks", f->blanks, true);
                appendJsonNumberField(out, "cc", f->cc, false);
                out += '}';
            }
            out += basic ? "}" : "]}";
        }
        if (classes.result) {
            out += functions.result ? ",\n" : "\n";
            out += "\"classes\": {\"path\":";
            appendJsonString(out, classes.path);
            out += ",\"count\":" + decimal(classes.result->classes) + ",\"list\":[";
            for (std::size_t i = 0; i < names.size(); ++i) {
                out += i ? "," : "";
                appendJsonString(out, names[i]);
            }
            out += "]}";
        }
        out += "\n}\n";
    }
    return status;
}

// Where the results go: standard output, or the -o file (replaced only once
// everything is written, or written straight when it is a device or FIFO).
class Output {
public:
    Output(std::string path, std::ostream& out) : path_(std::move(path)), out_(out) {}

    // Opens the -o file at once, so that an unwritable place is reported
    // before any work is done.
    void open() {
        if (!path_.empty() && !file_.open(path_))
            throw UsageError{path_ + ": cannot write: " + file_.error()};
    }

    // Writes a piece of the results; a failing write is a UsageError (exit
    // status 2), and the -o file is then left as it was.
    void write(std::string_view text) {
        if (path_.empty()) {
            writeStream(out_, text);
            return;
        }
        if (!file_.write(text))
            throw UsageError{path_ + ": cannot write: " + file_.error()};
    }

    // Finishes the output: the -o file takes the place of the old one.
    void finish() {
        if (!path_.empty() && !file_.commit())
            throw UsageError{path_ + ": cannot write: " + file_.error()};
    }

    // Writes the whole text and finishes the output.
    void commit(std::string_view text) {
        write(text);
        finish();
    }

    // Writes to a stream, standard output included, and checks that it took
    // everything.
    static void writeStream(std::ostream& out, std::string_view text) {
        errno = 0;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            const int error = errno ? errno : EIO;
            throw UsageError{std::string("standard output: cannot write: ") + std::strerror(error)};
        }
    }

private:
    std::string path_;
    std::ostream& out_;
    OutputFile file_;
};

// Set when the process ends as soon as runCli returns.
bool processEndsAfterRun = false;

// The run's results when the process ends after it: the system takes their
// memory back with the process at once, where freeing the tens of thousands
// of names and lists one by one would keep the user waiting for nothing.
// Held here, not dropped, so that they stay reachable to the end.
RunFiles* resultsLeftToExit = nullptr;

bool progressWanted(const Options& o, std::ostream& err) {
    return !o.quiet && &err == &std::cerr && isatty(STDERR_FILENO);
}

int run(const Options& o, std::ostream& out, std::ostream& err, const tarnel::FileSystem& fs) {
    Output output(o.output, out);
    output.open();
    std::string text;
    int status = ExitOk;
    if (!o.functionsFile.empty() || !o.classesFile.empty()) {
        status = formatFileReports(o, text, err);
        output.commit(text);
        return status;
    }
    RunFiles run = collectAndAnalyze(o, fs, progressWanted(o, err), err);
    for (const std::string& message : run.leftOut) {
        err << "kestrum: " << escapeControls(message) << "\n";
        status = ExitUnreadable;
    }
    for (std::size_t i = 0; i < run.size(); ++i)
        if (!run.result(i).ok) {
            tell(err, run.file(i).path, run.result(i).error);
            status = ExitUnreadable;
        }
    const std::vector<Finding> findings = findingsOf(o, run);
    // The limits' findings go to the messages in the form compilers use, so
    // the report stays clean and editors and CI problem matchers read them.
    // Gathered and written at once: standard error writes each piece
    // straight away, so tens of thousands of lines would each be a write.
    std::string lines;
    for (const Finding& f : findings)
        lines += compilerLine(f, escapeControls(f.path), escapeControls(f.name));
    err << lines;
    const bool streamed =
        o.listFunctions && o.format != Format::Sarif && o.format != Format::Checkstyle;
    const TextSink toOutput = [&output](std::string_view piece) { output.write(piece); };
    if (streamed)
        writeFunctionList(o, run, toOutput);
    else
        writeFileResults(o, run, findings, toOutput);
    output.finish();
    if (status == ExitOk && !findings.empty())
        status = ExitLimit;
    if (processEndsAfterRun) {
        delete resultsLeftToExit;
        resultsLeftToExit = new RunFiles(std::move(run));
    }
    return status;
}

} // namespace

void endProcessAfterRun() {
    processEndsAfterRun = true;
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runCli(args, out, err, tarnel::posixFileSystem());
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const tarnel::FileSystem& fs) {
    try {
        Options options;
        switch (parseArgs(args, options)) {
        case Parsed::Help: Output::writeStream(out, usageText()); return ExitOk;
        case Parsed::Version:
            Output::writeStream(out, "kestrum " KESTRUM_VERSION "\n");
            return ExitOk;
        case Parsed::Run: break;
        }
        return run(options, out, err, fs);
    } catch (const UsageError& e) {
        // Messages are for people: names in them show control bytes escaped.
        err << "kestrum: " << escapeControls(e.message) << "\n";
        return ExitUsage;
    } catch (const std::bad_alloc&) {
        err << "kestrum: " << kOutOfMemory << "\n";
        return ExitUsage;
    }
}

} // namespace kestrum
