// The kestrum program, run as a user runs it (and through runCli where a test
// needs to swap a part), on fixture trees made in a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "cli/cli.h"

#include "filelayer.h"
#include "run/core/collect.h"
#include "run/core/metrics.h"
#include "run/core/reports.h"
#include "run/core/text_output.h"
#include "tarnel.h"

namespace fs = std::filesystem;

namespace kestrum {
namespace {

// The system's file layer, passed through: tests override a part of it.
class PosixFileSystem : public tarnel::FileSystem {
public:
    int open(const char* path) const override { return real().open(path); }
    bool size(int handle, std::int64_t& size) const override { return real().size(handle, size); }
    bool read(int handle, void* buffer, std::size_t want, std::size_t& got) const override {
        return real().read(handle, buffer, want, got);
    }
    void close(int handle) const override { real().close(handle); }
    bool listDirectory(const std::string& path, tarnel::FileId& self,
                       std::vector<tarnel::DirEntry>& entries) const override {
        return real().listDirectory(path, self, entries);
    }
    bool changeDirectory(const char* path) const override { return real().changeDirectory(path); }
    bool currentDirectory(std::string& path) const override {
        return real().currentDirectory(path);
    }

private:
    static const tarnel::FileSystem& real() { return tarnel::posixFileSystem(); }
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrum-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "out");
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    std::string path(const std::string& rel) const { return (root_ / rel).string(); }

    // Runs the program in the fixture folder with the output streams caught.
    // Runs the program in the fixture folder with the output streams caught;
    // `before`, when given, is a shell command whose output is its input.
    Outcome run(const std::vector<std::string>& args, const std::string& before = "") {
        std::string cmd = "cd " + quote(root_.string()) + " && " + before +
                          (before.empty() ? "" : " | ") + quote(KESTRUM_PROGRAM);
        for (const std::string& a : args)
            cmd.append(" ").append(quote(a));
        const fs::path out = root_ / "out" / "stdout";
        const fs::path err = root_ / "out" / "stderr";
        cmd += " >" + quote(out.string()) + " 2>" + quote(err.string());
        Outcome r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }

    // Runs runCli in this process, with the folders of directory sources
    // listed through `fs`.
    Outcome runHere(const std::vector<std::string>& args,
                    const tarnel::FileSystem& fs = tarnel::posixFileSystem()) {
        std::ostringstream out, err;
        Outcome r;
        r.status = runCli(args, out, err, fs);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // What Orbek writes for these files with all columns and file names: rows
    // from the library's own numbers, in the order given.
    std::string expectedText(const std::vector<std::string>& files, std::string_view eol,
                             int language = 0) {
        const ColumnOrder order = defaultColumnOrder();
        std::vector<std::vector<std::string>> rows;
        RunTotals totals;
        for (const std::string& f : files) {
            std::string p = f;
            mtrc_lines* r = mtrc_code_Analyze(p.data(), language, 0, 0);
            EXPECT_NE(r, nullptr) << f;
            if (!r)
                continue;
            rows.push_back(rowCells(f, metricsOf(*r), order, false));
            totals.addFile(metricsOf(*r), order);
            mtrc_code_Release(r);
        }
        return formatTextOutput(
            order, rows, fileMetricsReport(totals, order, static_cast<int>(rows.size())).text, eol);
    }

    // The files a directory search lists, in its order.
    std::vector<std::string> listed(const std::string& dir, const std::string& exts) {
        std::vector<std::string> out;
        for (const FoundFile& f : searchSource(dir, exts, true).files)
            out.push_back(f.path);
        return out;
    }

    fs::path root_;
};

const char* const kCppSource = "// counts things\n"
                               "#include <stdio.h>\n"
                               "\n"
                               "int count(int n) {\n"
                               "    int c = 0;\n"
                               "    for (int i = 0; i < n; ++i)\n"
                               "        if (i % 3 == 0 && i % 5 == 0)\n"
                               "            ++c;\n"
                               "    return c;\n"
                               "}\n"
                               "\n"
                               "class Counter { int n; };\n"
                               "struct Pair { int a, b; };\n";

TEST_F(Cli, DirectoryTextIsWhatOrbekWrites) {
    write("src/count.cpp", kCppSource);
    write("src/a.c", "int a(void) { return 1; }\n");
    write("src/deep/sub/x.h", "/* only a comment */\n");
    write("src/readme.txt", "not source\n");
    const std::vector<std::string> files = listed(path("src") + "/", "CPP;C;H");
    ASSERT_EQ(files.size(), 3u);

    Outcome r = run({"-q", "-x", "CPP;C;H", "-l", "cpp", "src"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expectedText(files, "\n"));

    r = run({"-q", "-x", "CPP;C;H", "-l", "cpp", "--crlf", "src"});
    EXPECT_EQ(r.out, expectedText(files, "\r\n"));
    EXPECT_EQ(r.out.find("\n\n"), std::string::npos); // every line feed follows a CR
}

TEST_F(Cli, TextLayoutWithOnlyTheFileNameColumn) {
    write("one/file.c", "int x;\n");
    write("one/long_name_file.c", "int y;\n");
    const std::vector<std::string> files = listed(path("one") + "/", "C");
    Outcome r = run({"--columns", "A", "one"});
    EXPECT_EQ(r.status, 0);
    std::string expected = "File name\t\n";
    for (const std::string& f : files) {
        const std::string name(fileNamePart(f));
        expected += name + (name.size() < 8 ? "\t\t\n" : "\t\n");
    }
    expected += "\nFILE METRICS\n\n\t~~~~~~~~~ total 2 source file(s) ~~~~~~~~~\n\n"
                "METRIC\tTOTAL\tAVG\tMIN\tMAX\n";
    EXPECT_EQ(r.out, expected);

    r = run({"--columns", "A", "--full-path", path("one/file.c")});
    EXPECT_EQ(r.out.substr(0, r.out.find("\n\n")), "File name\t\n" + path("one/file.c") + "\t");
}

// Names are bytes: a Latin-1 name keeps its byte, and the tabs after a name
// follow its characters. Orbek's Text file test expects these same lines.
TEST_F(Cli, NamesAreWrittenByteForByteAsOrbekWritesThem) {
    const std::string names[] = {"caf\xE9.c",
                                 "\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xA0\xC3\xA2\xC3\xAE",
                                 "abcdefg", "\xC3\xA9t\xC3\xA9s.cpp"};
    std::vector<std::string> args = {"-q", "--crlf", "-l", "cpp"};
    for (const std::string& name : names) {
        write(name, "int f() { return 0; }\n");
        args.push_back(name);
    }
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string values = "1\t\t1\t\t100\t0\t\t0\t0\t\t0\t1\t\t1\t1\t1\t0\t0\t\r\n";
    const std::string rows = "caf\xE9.c\t\t" + values +
                             "\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xA0\xC3\xA2\xC3\xAE\t\t" +
                             values + "abcdefg\t\t" + values + "\xC3\xA9t\xC3\xA9s.cpp\t" + values;
    const std::string titles = "File name\tLines\tEffective\tE%\tComment\tC%\tBlank\tB%\tFunc.\t"
                               "avg CC\tmin CC\tmax CC\tclass\tstruct\t\r\n";
    EXPECT_EQ(r.out.substr(0, titles.size() + rows.size() + 2), titles + rows + "\r\n");
}

TEST_F(Cli, EachKindOfSource) {
    write("tree/a.cpp", "int a;\n");
    write("tree/sub/b.cpp", "int b;\n");
    write("tree/sub/c.H", "int c;\n");
    write("tree/form.frm", "Sub X\nEnd Sub\n");
    write("proj/p.dsp", "# Microsoft Developer Studio Project File - p\r\n"
                        "SOURCE=..\\tree\\a.cpp\r\n"
                        "SOURCE=..\\tree\\sub\\c.H\r\n"
                        "SOURCE=..\\tree\\missing.cpp\r\n");
    const auto names = [](const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out.substr(0, out.find("\n\n")));
        std::string line;
        std::getline(in, line); // titles
        while (std::getline(in, line))
            lines.push_back(line.substr(0, line.find('\t')));
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::string tree = path("tree");

    Outcome r = run({"--columns", "A", "--full-path", "tree"});
    EXPECT_EQ(names(r.out), (std::vector<std::string>{tree + "/a.cpp", tree + "/form.frm",
                                                      tree + "/sub/b.cpp", tree + "/sub/c.H"}));
    r = run({"--columns", "A", "--full-path", "--no-subdirs", "-x", "cpp", "tree"});
    EXPECT_EQ(names(r.out), (std::vector<std::string>{tree + "/a.cpp"}));
    r = run({"--columns", "A", "--full-path", "proj/p.dsp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(r.out), (std::vector<std::string>{tree + "/a.cpp", tree + "/sub/c.H"}));
    r = run({"--columns", "A", "tree/form.frm", "tree/a.cpp"});
    EXPECT_EQ(names(r.out), (std::vector<std::string>{"a.cpp", "form.frm"}));
    // Single files come in the order given.
    EXPECT_LT(r.out.find("form.frm"), r.out.find("a.cpp"));

    // A project: an unchecked source is not measured, nor are cleared files
    // (matched without regard to case); file lines of a source apply to it only.
    write("p.qvd", "SOURCE_EXT CPP;H\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1" + tree + "\r\n" + tree +
                       "/SUB/C.h\r\n" + "SOURCE_DIR 0" + tree + "/sub/\r\n" +
                       "SOURCE_EXT FRM\r\nSOURCE_SUB 0\r\nSOURCE_DIR 1" + tree + "/\r\n" + tree +
                       "/a.cpp\r\n");
    r = run({"--columns", "A", "--full-path", "p.qvd"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(r.out),
              (std::vector<std::string>{tree + "/a.cpp", tree + "/form.frm", tree + "/sub/b.cpp"}));
}

TEST_F(Cli, CsvQuotesAsRfc4180Says) {
    write("q/we,ird\"name.c", "int x;\n");
    write("q/plain.c", "int y;\n\n");
    Outcome r = run({"-f", "csv", "q"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
              "Path,Lines,Effective,E%,Comment,C%,Blank,B%,Func.,avg CC,min CC,max CC,class,"
              "struct");
    EXPECT_NE(r.out.find("\r\n\"" + path("q") + "/we,ird\"\"name.c\","), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\r\n" + path("q") + "/plain.c,"), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);

    r = run({"-f", "csv", "--columns", "AIB", "q/plain.c"});
    std::string p = path("q/plain.c");
    mtrc_lines* m = mtrc_code_Analyze(p.data(), 1, 0, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(r.out, "Path,Func.,Lines\r\n" + p + "," + decimal(m->functions) + "," +
                         decimal(m->lines) + "\r\n");
    mtrc_code_Release(m);
}

// Runs a Python check over a JSON document: the script sees it as `doc` and
// fails with an assertion. False when the check fails.
bool pythonChecks(const fs::path& dir, const std::string& json, const std::string& script) {
    const fs::path doc = dir / "check.json", code = dir / "check.py";
    std::ofstream(doc, std::ios::binary) << json;
    std::ofstream(code, std::ios::binary)
        << "import base64, json, sys\ndoc = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        << script;
    return std::system(("python3 " + quote(code.string()) + " " + quote(doc.string())).c_str()) ==
           0;
}

bool havePython() {
    return std::system("command -v python3 >/dev/null 2>&1") == 0;
}

// JSON for programs: versions, relative and absolute paths, null for what
// Visual Basic files do not measure (kept out of the totals), totals per
// language and for the run, the files that could not be read, and a file
// name that is not UTF-8 with its exact bytes. CSV keeps those bytes as they are.
TEST_F(Cli, JsonHasVersionsPathsNullsTotalsAndUnreadableFiles) {
    if (!havePython())
        GTEST_SKIP() << "no python3 to read the JSON";
    write("j/a.c", "int a(int x) { if (x) return 1; return 0; }\nint b() { return 2; }\n");
    write("j/b.bas", "Sub B\nEnd Sub\n");
    write("j/sub/n\xff.cpp", "int n;\n");
    fs::create_symlink(path("nowhere"), root_ / "j" / "gone.c");
    Outcome r = run({"-f", "json", "j"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrum: " + path("j/gone.c") + ": No such file or directory\n");
    EXPECT_TRUE(pythonChecks(root_ / "out", r.out, R"(
assert doc["format_version"] == 2 and isinstance(doc["kestrum_version"], str)
files = {f["path"]: f for f in doc["files"]}
assert sorted(files) == ["a.c", "b.bas", "sub/n\ufffd.cpp"], sorted(files)
odd = files["sub/n\ufffd.cpp"]
assert base64.b64decode(odd["path_bytes"]) == b"sub/n\xff.cpp"
assert base64.b64decode(odd["absolute_path_bytes"]).endswith(b"/j/sub/n\xff.cpp")
assert files["a.c"]["absolute_path"].endswith("/j/a.c") and "path_bytes" not in files["a.c"]
assert files["a.c"]["language"] == "c" and files["a.c"]["functions"] == 2
assert files["a.c"]["cc_max"] == 2 and files["a.c"]["cc_min"] == 1
vb = files["b.bas"]
assert vb["language"] == "vb" and vb["lines"] == 2
for key in ("functions", "cc_avg", "cc_min", "cc_max", "classes", "structs"):
    assert vb[key] is None, key
t = doc["totals"]
assert t["files"] == 3 and t["lines"]["total"] == 5 and t["lines"]["minimum"] == 1
assert t["functions"] == {"total": 2, "average": 1, "minimum": 0, "maximum": 2}, t["functions"]
langs = doc["languages"]
assert sorted(langs) == ["c", "cpp", "vb"]
assert langs["vb"]["files"] == 1 and langs["vb"]["lines"]["total"] == 2
assert langs["vb"]["functions"] == {"total": None, "average": None, "minimum": None, "maximum": None}
assert langs["c"]["functions"]["total"] == 2
assert doc["unreadable"] == [{"path": "gone.c", "absolute_path": files["a.c"]["absolute_path"][:-3] + "gone.c", "reason": "No such file or directory"}], doc["unreadable"]
assert doc["left_out"] == [] and "findings" not in doc
)")) << r.out;

    r = run({"-f", "json", "--max-cc", "1", "--max-lines", "0", "j"});
    EXPECT_TRUE(pythonChecks(root_ / "out", r.out, R"(
got = [(f["path"], f["line"], f["function"], f["rule"], f["value"], f["limit"]) for f in doc["findings"]]
assert got == [("j/a.c", 1, "a", "cyclomatic-complexity", 2, 1), ("j/a.c", 1, "a", "function-length", 1, 0), ("j/a.c", 2, "b", "function-length", 1, 0)], got
)")) << r.out;

    // A named file keeps the name it was given; an empty run is a document too.
    r = run({"-f", "json", "-x", "C", "j/b.bas"});
    EXPECT_TRUE(pythonChecks(root_ / "out", r.out, R"(
assert [f["path"] for f in doc["files"]] == ["j/b.bas"]
assert doc["totals"]["functions"]["total"] is None
)")) << r.out;
    write("e/x.c", "int x;\n");
    r = run({"-f", "json", "--exclude", "*.c", "e"});
    EXPECT_TRUE(pythonChecks(root_ / "out", r.out, R"(
assert doc["files"] == [] and doc["totals"]["files"] == 0 and doc["languages"] == {}
)")) << r.out;

    r = run({"-f", "csv", "--columns", "A", "j/sub"});
    EXPECT_EQ(r.out, "Path\r\n" + path("j/sub/n\xff.cpp") + "\r\n");
}

// The files a CSV run with the path column alone measured, relative to
// `base` and sorted; a file reached through the link "linked" is named as
// the folder it links to, "sub".
std::vector<std::string> measured(const Outcome& r, const std::string& base) {
    std::vector<std::string> files;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(base + "/"))
            line.erase(0, base.size() + 1);
        if (line.starts_with("linked/"))
            line.replace(0, 6, "sub");
        files.push_back(line);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Choosing the files in a git work tree: git's ignore rules (nested
// .gitignore, a negation, an ignored folder holding a tracked file), the
// tracked files only, folders and globs left out by name, and each file once
// however many links and sources reach it.
TEST_F(Cli, GitRulesExclusionsAndEachFileOnce) {
    const std::string repo = path("repo");
    fs::create_directories(repo);
    const auto git = [&](const std::string& args) {
        const std::string cmd =
            "cd " + quote(repo) + " && git -c init.defaultBranch=main " + args + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    };
    git("init -q");
    write("repo/.gitignore", "gen*.c\nbuild/\n!gen_kept.c\n");
    write("repo/sub/.gitignore", "local.c\n");
    for (const char* f : {"a.c", "gen1.c", "gen_kept.c", "untracked.c", "sub/x.c", "sub/local.c",
                          "build/out.c", "build/keep.c", "build/deep/y.c"})
        write(std::string("repo/") + f, "int f() { return 0; }\n");
    git("add -f a.c sub/x.c build/keep.c");
    fs::create_directory_symlink(root_ / "repo" / "sub", root_ / "repo" / "linked");

    using Files = std::vector<std::string>;
    const Files all = {"a.c",        "build/deep/y.c", "build/keep.c", "build/out.c", "gen1.c",
                       "gen_kept.c", "sub/local.c",    "sub/x.c",      "untracked.c"};
    const struct {
        std::vector<std::string> options;
        Files files;
    } cases[] = {
        {{}, {"a.c", "build/keep.c", "gen_kept.c", "sub/x.c", "untracked.c"}},
        {{"--no-ignore"}, all},
        {{"--git-tracked"}, {"a.c", "build/keep.c", "sub/x.c"}},
        // The link "linked" is another folder name: x.c is still reached.
        {{"--no-ignore", "--exclude-dir", "sub"},
         {"a.c", "build/deep/y.c", "build/keep.c", "build/out.c", "gen1.c", "gen_kept.c",
          "sub/local.c", "sub/x.c", "untracked.c"}},
        {{"--no-ignore", "--exclude-dir", "build/deep", "--exclude", "**/x.c", "--exclude",
          "gen?.c"},
         {"a.c", "build/keep.c", "build/out.c", "gen_kept.c", "sub/local.c", "untracked.c"}},
        // An overlapping source adds nothing: its files were reached already.
        {{"--git-tracked", "repo/sub"}, {"a.c", "build/keep.c", "sub/x.c"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-f", "csv", "--columns", "A", "repo"};
        args.insert(args.end() - 1, c.options.begin(), c.options.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(measured(r, repo), c.files) << args[4];
    }
    // A folder git ignores, named as the source, is measured.
    EXPECT_EQ(measured(run({"-f", "csv", "--columns", "A", "repo/build"}), repo),
              (Files{"build/deep/y.c", "build/keep.c", "build/out.c"}));
    // git names the files: each once, the links and spellings of the list too.
    Outcome r = run({"-f", "csv", "--columns", "A", "--files-from", "-", "-0"},
                    "cd repo && { git ls-files -z; printf 'a.c\\0./sub/x.c\\0'; }");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(measured(r, repo), (Files{"a.c", "build/keep.c", "sub/x.c"})) << r.out;
}

// A plain folder holding a repository among other folders: the walk from
// above finds the repository by its ".git" and applies its rules inside it
// only; the plain folders around it are in no work tree.
TEST_F(Cli, RepositoryInsideAPlainFolderIsFoundByTheWalk) {
    const std::string repo = path("mixed/inner/repo");
    fs::create_directories(repo);
    const std::string cmd = "cd " + quote(repo) +
                            " && git -c init.defaultBranch=main init -q && printf 'gen*.c\\n' "
                            "> .gitignore && touch a.c gen1.c && mkdir d && touch d/gen2.c d/b.c "
                            "&& git add a.c >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    write("mixed/plain/gen3.c", "int g;\n");
    write("mixed/inner/p.c", "int p;\n");
    using Files = std::vector<std::string>;
    const std::string mixed = path("mixed");
    EXPECT_EQ(measured(run({"-f", "csv", "--columns", "A", "mixed"}), mixed),
              (Files{"inner/p.c", "inner/repo/a.c", "inner/repo/d/b.c", "plain/gen3.c"}));
    EXPECT_EQ(measured(run({"-f", "csv", "--columns", "A", "--git-tracked", "mixed"}), mixed),
              (Files{"inner/repo/a.c"}));
}

TEST_F(Cli, FileListsAndHardLinksAreMeasuredOnce) {
    write("h/a.c", "int a;\n");
    write("h/b.c", "int b;\n");
    fs::create_hard_link(root_ / "h" / "a.c", root_ / "h" / "same.c");
    write("list.txt", "h/a.c\r\n\nh/gone.c\n" + path("h/b.c") + "\nh/same.c\n");
    Outcome r = run({"-f", "csv", "--columns", "A", "--files-from", "list.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrum: h/gone.c: No such file or directory\n");
    EXPECT_EQ(r.out, "Path\r\n" + path("h/a.c") + "\r\n" + path("h/b.c") + "\r\n");
    // Two sources and a hard link reach three names of two files.
    r = run({"-f", "csv", "--columns", "A", "h", "h", "h/a.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    r = run({"--files-from", "missing.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "kestrum: missing.txt: cannot read the list of files: No such file or directory\n");
}

// Thousands of files reached by two sources each: the table of identities
// grows many times over and still takes every file once, in the first
// source's order.
TEST_F(Cli, ThousandsOfFilesReachedTwiceAreMeasuredOnce) {
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i)
        write("m/f" + std::to_string(i) + ".c", "int x;\n");
    const Outcome once = run({"-f", "csv", "--columns", "A", "m"});
    ASSERT_EQ(once.status, 0) << once.err;
    EXPECT_EQ(std::count(once.out.begin(), once.out.end(), '\n'), kFiles + 1);
    const Outcome twice = run({"-f", "csv", "--columns", "A", "m", path("m") + "/", "m"});
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.out, once.out);
}

// A Visual Basic project names its files; the VB6 control, property page,
// document and designer files are measured as Visual Basic by default.
TEST_F(Cli, VisualBasicProjectsAndFiles) {
    write("v/p.vbp", "Type=Exe\r\nModule=M; m.bas\r\nClass=C; Lib\\c.cls\r\nUserControl=u.ctl\r\n"
                     "Designer=d.dsr\r\n");
    for (const char* f : {"v/m.bas", "v/Lib/c.cls", "v/u.ctl", "v/d.dsr", "v/p.pag", "v/o.dob"})
        write(f, "Sub A\nEnd Sub\n");
    Outcome r = run({"-f", "csv", "--columns", "AB", "v/p.vbp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Path,Lines\r\n" + path("v/d.dsr") + ",2\r\n" + path("v/u.ctl") + ",2\r\n" +
                         path("v/Lib/c.cls") + ",2\r\n" + path("v/m.bas") + ",2\r\n");
    r = run({"-f", "csv", "--columns", "AI", "v"});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7) << r.out;
    EXPECT_EQ(r.out.find(",0\r"), std::string::npos) << r.out; // all Visual Basic: -1
}

const char* const kTwoFunctions = "int f(void) { return 0; }\n"
                                  "\n"
                                  "int g(int x)\n"
                                  "{\n"
                                  "    // between 1 and 5\n"
                                  "    if (x > 1 && x < 5)\n"
                                  "        return 1;\n"
                                  "    return 0;\n"
                                  "}\n";

// The function records of a file as the analyzer gives them in `language`,
// top to bottom: "name lines effective comments blanks cc".
std::vector<std::string> functionRecords(std::string path, int language) {
    std::vector<std::string> records;
    mtrc_lines* m = mtrc_code_Analyze(path.data(), language, 1, 0);
    EXPECT_NE(m, nullptr) << path;
    for (const mtrc_func* f = m ? m->func_list : nullptr; f; f = f->next)
        records.insert(records.begin(),
                       std::string(f->name) + " " + std::to_string(f->lines) + " " +
                           std::to_string(f->effective) + " " + std::to_string(f->comments) + " " +
                           std::to_string(f->blanks) + " " + std::to_string(f->cc));
    mtrc_code_Release(m);
    return records;
}

// One row per function with its file and start line, in each form, in the
// run's order or sorted, cut to the top N.
TEST_F(Cli, ListOfFunctionsWithTheirPlaces) {
    write("l/a.c", kTwoFunctions);
    write("l/b.cpp", "\nint h() { if (1) { if (2) return 1; } return 0; }\n");
    write("l/c.bas", "Sub B\nEnd Sub\n");
    const std::vector<std::string> a = functionRecords(path("l/a.c"), 1);
    const std::vector<std::string> b = functionRecords(path("l/b.cpp"), 0);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 1u);
    const auto csvRow = [](const std::string& file, int line, std::string record) {
        const std::string name = record.substr(0, record.find(' '));
        std::replace(record.begin(), record.end(), ' ', ',');
        return file + "," + std::to_string(line) + "," + name + record.substr(name.size()) + "\r\n";
    };
    const std::string f = csvRow(path("l/a.c"), 1, a[0]), g = csvRow(path("l/a.c"), 3, a[1]),
                      h = csvRow(path("l/b.cpp"), 2, b[0]);
    const std::string heading = "file,line,name,lines,effective,comment,blank,cc\r\n";
    const struct {
        std::vector<std::string> options;
        std::string rows;
    } cases[] = {
        {{}, f + g + h},
        {{"--sort", "cc"}, g + h + f},
        {{"--sort", "cc", "--top", "1"}, g},
        {{"--sort", "name"}, f + g + h},
        {{"--sort", "file", "--top", "5"}, f + g + h},
        {{"--sort", "lines"}, a[1] > a[0] ? g + f + h : f + g + h},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--list", "functions", "-f", "csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"l/a.c", "l/b.cpp", "l/c.bas"});
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, heading + c.rows) << (c.options.empty() ? "" : c.options[1]);
    }
    // The text form aligns the columns: numbers to the right, names to the left.
    Outcome r = run({"--list", "functions", "--sort", "cc", "l/a.c", "l/b.cpp"});
    std::istringstream text(r.out);
    std::string heading_, first;
    std::getline(text, heading_);
    std::getline(text, first);
    EXPECT_TRUE(heading_.starts_with("FILE")) << r.out;
    EXPECT_EQ(heading_.find("LINE"), first.find(" 3  g") - 2) << r.out;
    EXPECT_TRUE(first.starts_with(path("l/a.c") + "  ")) << r.out;

    if (!havePython())
        return;
    r = run({"--list", "functions", "-f", "json", "--sort", "cc", "l/a.c", "l/b.cpp"});
    EXPECT_TRUE(pythonChecks(root_ / "out", r.out, R"(
rows = [(f["file"].rsplit("/", 1)[1], f["line"], f["name"]) for f in doc["functions"]]
assert rows == [("a.c", 3, "g"), ("b.cpp", 2, "h"), ("a.c", 1, "f")], rows
)")) << r.out;
}

// One worker measures file after file with one table of functions, and lets
// it go after a file that made it large: every row of the list still names
// its own file's function, before and after a file of 20,000 functions and
// one of a mebibyte of names, on one thread or two.
TEST_F(Cli, ListRowsKeepTheirFilesAcrossLargeAndSmallFiles) {
    const auto functions = [](char letter, int count, std::size_t nameLength) {
        std::string text;
        for (int k = 0; k < count; ++k) {
            std::string name(1, letter);
            name += std::to_string(k);
            name.resize(std::max(name.size(), nameLength), letter);
            text.append("int ").append(name).append("(void)\n{\n  return 0;\n}\n");
        }
        return text;
    };
    const struct {
        const char* name;
        char letter;
        int count;
        std::size_t nameLength;
    } files[] = {{"big.c", 'a', 20000, 0},
                 {"few.c", 'b', 3, 0},
                 {"long.c", 'c', 300, 4000},
                 {"last.c", 'd', 2, 0}};
    std::map<std::string, char> letters;
    for (const auto& f : files) {
        write(std::string("grow/") + f.name, functions(f.letter, f.count, f.nameLength));
        letters[f.name] = f.letter;
    }
    for (const char* jobs : {"1", "2"}) {
        const Outcome r = run({"-j", jobs, "--list", "functions", "-f", "csv", "grow"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream rows(r.out);
        std::string row;
        std::getline(rows, row); // the header
        std::map<char, int> seen;
        while (std::getline(rows, row)) {
            // file,line,name,...: function k of a file has its header on
            // line 4k + 1 and its name is the file's letter, then k.
            const std::size_t lineAt = row.find(',') + 1, nameAt = row.find(',', lineAt) + 1;
            const std::size_t slash = row.rfind('/', lineAt);
            const char letter = letters.at(row.substr(slash + 1, lineAt - slash - 2));
            const int k = (std::stoi(row.substr(lineAt)) - 1) / 4;
            const std::string name = row.substr(nameAt, row.find(',', nameAt) - nameAt);
            ASSERT_EQ(name.front(), letter) << row.substr(0, 120);
            ASSERT_EQ(name.substr(1, std::to_string(k).size()), std::to_string(k))
                << row.substr(0, 120);
            ++seen[letter];
        }
        EXPECT_EQ(seen, (std::map<char, int>{{'a', 20000}, {'b', 3}, {'c', 300}, {'d', 2}}))
            << jobs;
    }
}

// --functions: the same order in every form (the text lists the last
// function first), the language a run would choose, and Visual Basic files
// said to be unmeasured.
TEST_F(Cli, FunctionReportChoosesTheLanguageAndKeepsOneOrder) {
    write("r/a.c", kTwoFunctions);
    write("r/b.bas", "Sub B\nEnd Sub\n");
    const std::vector<std::string> asC = functionRecords(path("r/a.c"), 1);
    ASSERT_NE(asC, functionRecords(path("r/a.c"), 0)); // the comment line differs
    std::string expected = "Function,Lines,Effective,Comment,Blank,Cyc.Cmplx\r\n";
    for (auto it = asC.rbegin(); it != asC.rend(); ++it) {
        std::string row = *it;
        std::replace(row.begin(), row.end(), ' ', ',');
        expected += row + "\r\n";
    }
    Outcome r = run({"--functions", "r/a.c", "-f", "csv"});
    EXPECT_EQ(r.out, expected);
    r = run({"--functions", "r/a.c", "-l", "cpp", "-f", "csv"});
    EXPECT_NE(r.out, expected);
    r = run({"--functions", "r/a.c"});
    EXPECT_LT(r.out.find("FUNCTION: g"), r.out.find("FUNCTION: f")) << r.out;
    r = run({"--functions", "r/a.c", "-f", "json"});
    EXPECT_LT(r.out.find("\"name\": \"g\",\"line\":3,"), r.out.find("\"name\": \"f\",\"line\":1,"))
        << r.out;

    r = run({"--functions", "r/b.bas"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Visual Basic functions are not measured.\n");
    r = run({"--functions", "r/b.bas", "-f", "json"});
    EXPECT_NE(r.out.find("\"language\":\"vb\",\"count\":null,\"list\":null}"), std::string::npos)
        << r.out;
}

// The limits for CI services: SARIF that the schema accepts, with paths
// relative to the current folder, and Checkstyle XML.
TEST_F(Cli, LimitsAsSarifAndCheckstyle) {
    write("s/a.c", kTwoFunctions);
    Outcome r = run({"-f", "checkstyle", "--max-cc", "2", "s"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(
        r.out.find("<file name=\"s/a.c\">\n    <error line=\"3\" severity=\"warning\" "
                   "message=\"function &apos;g&apos; has cyclomatic complexity 3 (limit 2)\""),
        std::string::npos)
        << r.out;
    if (std::system("/usr/bin/python3 -c 'import jsonschema' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-jsonschema is not installed";
    for (const std::string limit : {"2", "9"}) {
        r = run({"-f", "sarif", "--max-cc", limit, "s"});
        EXPECT_EQ(r.status, limit == "2" ? 3 : 0);
        EXPECT_TRUE(pythonChecks(root_ / "out", r.out,
                                 "import jsonschema\njsonschema.validate(doc, json.load(open('" +
                                     std::string(KESTRUM_SARIF_SCHEMA) + "')))\n" + R"(
results = doc["runs"][0]["results"]
want = [("s/a.c", 3)] if ")" + limit +
                                     R"(" == "2" else []
assert [(r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
         r["locations"][0]["physicalLocation"]["region"]["startLine"]) for r in results] == want
)")) << r.out;
    }
}

TEST_F(Cli, ProgressLineOnATerminalOnly) {
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    write("p/a.c", "int a;\n");
    write("p/b.c", "int b;\n");
    const auto onTerminal = [&](const std::string& options) {
        const fs::path log = root_ / "out" / "terminal";
        const std::string cmd =
            "script -qec " +
            quote(quote(KESTRUM_PROGRAM) + " " + options + " " + quote(path("p")) + " >/dev/null") +
            " " + quote(log.string()) + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return readFile(log);
    };
    // With one job the main thread only walks and draws the line; with more,
    // it measures files too and draws the line between them.
    for (const char* jobs : {"", "-j 1", "-j 3"})
        EXPECT_NE(onTerminal(jobs).find("2 of 2 files, 0.0 MB, "), std::string::npos) << jobs;
    EXPECT_EQ(onTerminal("-q").find("files"), std::string::npos);
    // Not a terminal: nothing on standard error.
    EXPECT_EQ(run({"p"}).err, "");
}

TEST_F(Cli, ManyThreadsGiveTheSameOutputAsOne) {
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int k = 0; k < i % 17; ++k)
            text += "int f" + std::to_string(k) + "(int x) { if (x > " + std::to_string(k) +
                    ") return 1; /* c */ return 0; }\n\n";
        write("many/d" + std::to_string(i % 7) + "/f" + std::to_string(i) +
                  (i % 3 == 0 ? ".c" : ".cpp"),
              text);
    }
    for (const char* format : {"text", "json", "csv"}) {
        const Outcome one = run({"-j", "1", "-f", format, "many"});
        const Outcome four = run({"-j4", "-f", format, "many"});
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(four.status, 0);
        EXPECT_EQ(one.out, four.out) << format;
        EXPECT_GT(one.out.size(), 300u * 20);
    }
}

// Thousands of files: the run's table of files grows block by block while
// the workers measure, and every row still has its own file's counts (file
// i has i % 13 + 1 lines), with one thread or several.
TEST_F(Cli, EveryFileOfALargeRunKeepsItsOwnCounts) {
    constexpr int kFiles = 3100; // past the first two blocks of the table
    for (int i = 0; i < kFiles; ++i) {
        std::string text;
        for (int k = 0; k <= i % 13; ++k)
            text += "int v" + std::to_string(k) + ";\n";
        write("big/d" + std::to_string(i % 31) + "/f" + std::to_string(i) + ".c", text);
    }
    for (const char* jobs : {"1", "2", "3"}) {
        const Outcome r = run({"-j", jobs, "-f", "csv", "big"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream rows(r.out);
        std::string row;
        std::getline(rows, row); // the header
        std::set<int> seen;
        while (std::getline(rows, row)) {
            const std::size_t name = row.rfind("/f") + 2, comma = row.find(',', name);
            const int i = std::stoi(row.substr(name, row.find('.', name) - name));
            EXPECT_EQ(std::stoi(row.substr(comma + 1)), i % 13 + 1) << row;
            EXPECT_TRUE(seen.insert(i).second) << "twice: " << row;
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kFiles)) << jobs;
    }
    // The reports run to hundreds of kilobytes and go out in pieces: every
    // piece joins the next where it ended. The text is Orbek's, row for row.
    const Outcome text = run({"-j", "2", "-l", "cpp", "big"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_GT(text.out.size(), 2u * 65536); // three pieces at least
    EXPECT_EQ(text.out, expectedText(listed(path("big") + "/", "C"), "\n"));
    if (!havePython())
        return;
    const Outcome json = run({"-j", "2", "-f", "json", "big"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(pythonChecks(root_ / "out", json.out, R"(
files = doc["files"]
assert len(files) == 3100, len(files)
assert len({f["path"] for f in files}) == 3100
for f in files:
    i = int(f["path"].rsplit("/f", 1)[1].split(".")[0])
    assert f["lines"] == i % 13 + 1, f
assert doc["totals"]["lines"]["total"] == sum(i % 13 + 1 for i in range(3100)), doc["totals"]
)"));
}

TEST_F(Cli, UnreadableFilesAreNamedAndTheOthersReported) {
    write("u/good.c", "int g;\n");
    fs::create_symlink(path("u/nowhere.c"), root_ / "u" / "dangling.c");
    fs::create_directories(root_ / "u2" / "looks_like.c");
    write("u2/real.c", "int r;\n");

    Outcome r = run({"u"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrum: " + path("u/dangling.c") + ": No such file or directory\n");
    EXPECT_NE(r.out.find("good.c"), std::string::npos);
    EXPECT_EQ(r.out.find("dangling.c"), std::string::npos);
    EXPECT_NE(r.out.find("total 1 source file(s)"), std::string::npos);

    r = run({"--no-subdirs", "u2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrum: " + path("u2/looks_like.c") + ": Is a directory\n");
}

TEST_F(Cli, HostileTreesFinishWithTheirFilesMeasured) {
    write("h/a/x.c", "int x;\n");
    fs::create_directory_symlink("..", root_ / "h" / "a" / "up"); // a link loop
    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 131 % 256);
    write("h/binary.c", binary);
    write("h/empty.c", "");
    write("h/long.c", std::string(1 << 20, 'x') + "\n");
    const Outcome r = run({"--columns", "A", "h"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("total 4 source file(s)"), std::string::npos) << r.out;
}

TEST_F(Cli, UsageAndSourceErrorsExitWithTwoAndOneLine) {
    write("empty/readme.txt", "x\n");
    write("short.dsp", "SOURCE=a.c\n");
    for (int i = 0; i < 40; ++i) // measured while the sources after them are searched
        write("good/f" + std::to_string(i) + ".c", "int f(int x) { return x ? 1 : 0; }\n");
    write("bad.qvd", "SOURCE_DIR 1" + path("missing") + "\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no SOURCE given"},
        {{"--frobnicate", "x"}, "unknown option '--frobnicate'"},
        {{"-f"}, "-f: a value is missing"},
        {{"-f", "xml", "empty"}, "unknown format 'xml'"},
        {{"-l", "pascal", "empty"}, "unknown language 'pascal'"},
        {{"-j", "0", "empty"}, "-j: 0 is too small"},
        {{"--max-cc", "ten", "empty"}, "'ten' is not a number"},
        {{"--columns", "BA", "empty"}, "the first column must be A"},
        {{"-x", " ; ", "empty"}, "the extension list is empty"},
        {{"nothing_here"}, path("nothing_here") + ": No such file or directory"},
        {{"empty"}, path("empty") + ": no files meeting extensions"},
        {{"short.dsp"}, path("short.dsp") + ": cannot read project file: too short"},
        {{"bad.qvd"}, "not a project file: " + path("bad.qvd")},
        {{"--functions", "a.c", "empty"}, "--functions and --classes take no SOURCE"},
        {{"--sort", "cc", "empty"}, "--sort and --top order the list of --list functions"},
        {{"--list", "classes", "empty"}, "unknown list 'classes' (functions)"},
        {{"-f", "sarif", "--list", "functions", "empty"}, "-f sarif and -f checkstyle report"},
        {{"-0", "empty"}, "-0 separates the names of --files-from"},
        {{"--no-ignore", "--git-tracked", "empty"}, "cannot be used together"},
        {{"--exclude-dir", "/", "empty"}, "--exclude-dir: the folder name is empty"},
        {{"-j", "2", "good", "good/f1.c", "empty"}, path("empty") + ": no files meeting"},
        {{"-j", "3", "good", "--files-from", "no-list"}, "no-list: cannot read the list of files"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err.rfind("kestrum: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The limits: each function above one is a compiler-style warning on
// standard error, the report on standard output is the same as without a
// limit, and the status is 3; a function above both limits is named twice.
TEST_F(Cli, LimitsReportFunctionsAsCompilersDoAndExitThree) {
    write("cc/count.cpp", kCppSource);
    write("cc/simple.cpp", "int one() { return 1; }\n");
    write("cc/old.bas", "Sub B\nIf x Then y\nEnd Sub\n");
    std::string p = path("cc/count.cpp");
    mtrc_lines* m = mtrc_code_Analyze(p.data(), 0, 1, 0);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->func_list->next, nullptr);
    const int cc = m->func_list->cc, lines = m->func_list->lines;
    mtrc_code_Release(m);
    // The loop with its condition makes count() more complex than 1.
    ASSERT_GT(cc, 1);
    const std::string ccLine = "cc/count.cpp:4: warning: function 'count' has cyclomatic "
                               "complexity " +
                               std::to_string(cc) + " (limit 1)\n";
    const std::string linesLine = "cc/count.cpp:4: warning: function 'count' has " +
                                  std::to_string(lines) + " lines (limit 2)\n";
    const struct {
        std::vector<std::string> limits;
        int status;
        std::string err;
    } cases[] = {
        {{"--max-cc", "1"}, 3, ccLine},
        {{"--max-lines", "2"}, 3, linesLine},
        {{"--max-cc", "1", "--max-lines", "2"}, 3, ccLine + linesLine},
        {{"--max-cc", std::to_string(cc), "--max-lines", std::to_string(lines)}, 0, ""},
    };
    for (const char* format : {"text", "csv", "json"}) {
        const Outcome plain = run({"-f", format, "cc"});
        for (const auto& c : cases) {
            std::vector<std::string> args = c.limits;
            args.insert(args.end(), {"-f", format, "cc"});
            const Outcome r = run(args);
            EXPECT_EQ(r.status, c.status) << format << " " << c.limits[0];
            EXPECT_EQ(r.err, c.err) << format;
            if (std::string(format) != "json") {
                EXPECT_EQ(r.out, plain.out) << format;
            }
        }
    }
}

TEST_F(Cli, FunctionAndClassReportsOfOneFile) {
    write("r/count.cpp", kCppSource);
    std::string p = path("r/count.cpp");
    mtrc_lines* f = mtrc_code_Analyze(p.data(), 0, 1, 0);
    mtrc_lines* c = mtrc_code_Analyze(p.data(), 0, 0, 1);
    ASSERT_TRUE(f && c);
    std::string functions = functionReport(p, *f).text;
    std::string classes = classReport(p, *c);
    const int functionCount = f->functions;
    mtrc_code_Release(f);
    mtrc_code_Release(c);
    const auto withEol = [](std::string t) { return t.ends_with('\n') ? t : t + "\n"; };

    Outcome r = run({"--functions", "r/count.cpp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, withEol(functions));
    r = run({"--classes", "r/count.cpp"});
    EXPECT_EQ(r.out, withEol(classes));
    r = run({"--functions", "r/count.cpp", "--classes", "r/count.cpp"});
    EXPECT_EQ(r.out, withEol(functions) + "\n" + withEol(classes));

    r = run({"--functions", "r/count.cpp", "-f", "csv"});
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
              "Function,Lines,Effective,Comment,Blank,Cyc.Cmplx");
    r = run({"--functions", "r/count.cpp", "-f", "json"});
    EXPECT_NE(r.out.find("\"count\":" + std::to_string(functionCount)), std::string::npos);

    r = run({"--functions", "r/gone.cpp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrum: " + path("r/gone.cpp") + ": No such file or directory\n");
}

TEST_F(Cli, OutputFileIsReplacedOnlyWhenComplete) {
    write("o/a.c", "int a;\n");
    write("result.txt", "old contents");
    Outcome r = run({"-o", "result.txt", "o"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(root_ / "result.txt"), run({"o"}).out);

    write("result.txt", "old contents");
    r = run({"-o", "result.txt", "o/missing"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(readFile(root_ / "result.txt"), "old contents");

    r = run({"-o", "no/such/dir/out.txt", "o"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(path("no/such/dir/out.txt") + ": cannot write"), std::string::npos);
    // No temporary files are left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_))
        ++entries;
    EXPECT_EQ(entries, 3); // out/, o/, result.txt
}

// The list of column letters in the help is written from the column table;
// it must read exactly as the help always did.
TEST_F(Cli, HelpListsTheColumnLettersAsBefore) {
    const Outcome r = run({"--help"});
    ASSERT_EQ(r.status, 0);
    const std::string block =
        "      --columns LETTERS text and csv columns in order, A (file name) first:\n"
        "                        A name, B lines, C effective, D E%, E comment, F C%,\n"
        "                        G blank, H B%, I functions, J avg CC, K min CC,\n"
        "                        L max CC, M classes, N structs (default ABCDEFGHIJKLMN)\n"
        "      --full-path       show full paths instead of file names\n";
    EXPECT_NE(r.out.find("\n      --crlf            end text lines with CR LF, as Orbek's text "
                         "file does\n" +
                         block),
              std::string::npos)
        << r.out;
}

// The JSON record of a file, field by field in column order, byte for byte;
// a Visual Basic file has null for the counts it does not make.
TEST_F(Cli, JsonFileRecordsKeepTheirFieldsAndOrder) {
    write("r/a.c", "/* one */\nint f(int x) {\n\n  if (x) return 1;\n  return 0;\n}\n");
    write("r/b.bas", "' note\nSub B\nEnd Sub\n");
    const Outcome r = run({"-f", "json", "r"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto record = [&](const std::string& name) {
        const std::size_t at = r.out.find("{\"path\": \"" + name + "\"");
        if (at == std::string::npos)
            return std::string();
        const std::size_t from = r.out.find(",\"language\"", at);
        return r.out.substr(from, r.out.find('}', from) + 1 - from);
    };
    EXPECT_EQ(record("a.c"),
              ",\"language\":\"c\",\"lines\":6,\"effective\":3,\"effective_percent\":50,"
              "\"comments\":1,\"comment_percent\":16,\"blanks\":1,\"blank_percent\":16,"
              "\"functions\":1,\"cc_avg\":2,\"cc_min\":2,\"cc_max\":2,\"classes\":0,"
              "\"structs\":0}")
        << r.out;
    EXPECT_EQ(record("b.bas"),
              ",\"language\":\"vb\",\"lines\":3,\"effective\":2,\"effective_percent\":66,"
              "\"comments\":1,\"comment_percent\":33,\"blanks\":0,\"blank_percent\":0,"
              "\"functions\":null,\"cc_avg\":null,\"cc_min\":null,\"cc_max\":null,"
              "\"classes\":null,\"structs\":null}")
        << r.out;
}

TEST_F(Cli, HelpAndVersion) {
    Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: kestrum [OPTIONS] SOURCE...\n", 0), 0u);
    EXPECT_NE(r.out.find("--max-cc N"), std::string::npos);
    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("kestrum ", 0), 0u);
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace kestrum

namespace kestrum {
namespace {

// Each case must end within a second: before, kestrum's own helpers opened
// FIFOs with a blocking open and waited forever for a writer.
TEST_F(Cli, FifosNeverHoldTheRun) {
    write("f/good.c", "int g;\n");
    ASSERT_EQ(mkfifo(path("f/pipe.c").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(path("fifo.qvd").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(path("fifo.dsp").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(path("out.fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", root_ / "zero.qvd"); // read until memory ran out
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{path("f")}, 1, path("f/pipe.c") + ": not a regular file"},
        {{path("f/pipe.c"), path("f/good.c")}, 1, path("f/pipe.c") + ": not a regular file"},
        {{path("fifo.qvd")}, 2, path("fifo.qvd") + ": cannot open project: not a regular file"},
        {{path("zero.qvd")}, 2, path("zero.qvd") + ": cannot open project: not a regular file"},
        {{path("fifo.dsp")},
         2,
         path("fifo.dsp") + ": cannot read project file: not a regular file"},
        {{"--functions", path("f/pipe.c")}, 1, path("f/pipe.c") + ": not a regular file"},
        {{"--classes", path("f/pipe.c")}, 1, path("f/pipe.c") + ": not a regular file"},
        {{"-o", path("out.fifo"), path("f")},
         2,
         path("out.fifo") + ": cannot write: no process reads from the FIFO"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome r = runHere(c.args);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.message;
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.err, "kestrum: " + c.message + "\n");
        // The run goes on past a FIFO among the files.
        if (c.status == 1 && c.args[0] != "--functions" && c.args[0] != "--classes") {
            EXPECT_NE(r.out.find("good.c"), std::string::npos) << c.message;
        }
    }
    EXPECT_TRUE(fs::is_fifo(root_ / "out.fifo"));
}

TEST_F(Cli, OutputKeepsPermissionsFollowsLinksAndWritesFifosInPlace) {
    write("o/a.c", "int a;\n");
    const std::string expected = runHere({path("o")}).out;
    write("private.txt", "old");
    fs::permissions(root_ / "private.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(root_ / "real");
    fs::create_symlink("real/target.txt", root_ / "link.txt");
    for (const char* name : {"private.txt", "link.txt"}) {
        const Outcome r = runHere({"-o", path(name), path("o")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(readFile(root_ / "private.txt"), expected);
    EXPECT_EQ(fs::status(root_ / "private.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_symlink(root_ / "link.txt"));
    EXPECT_EQ(readFile(root_ / "real/target.txt"), expected);

    // A FIFO somebody reads stands in for a device: written, not replaced.
    ASSERT_EQ(mkfifo(path("reader.fifo").c_str(), 0644), 0);
    const int reader = ::open(path("reader.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Outcome r = runHere({"-o", path("reader.fifo"), path("o")});
    std::string got(expected.size() + 16, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0), expected);
    EXPECT_TRUE(fs::is_fifo(root_ / "reader.fifo"));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root_))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"link.txt", "o", "out", "private.txt", "reader.fifo",
                                            "real"}));
}

// A full disk cut the output short and still exited 0. The shell opens the
// device for the program; nothing is ever written to a device through -o.
TEST_F(Cli, FailedWritesToStandardOutputExitTwo) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    write("w/a.c", "int a;\n");
    for (const std::string& options : {std::string("-q w"), std::string("-f json w"),
                                       std::string("--functions w/a.c"), std::string("--help")}) {
        const fs::path err = root_ / "out" / "stderr";
        const std::string cmd = "cd " + quote(root_.string()) + " && " + quote(KESTRUM_PROGRAM) +
                                " " + options + " >/dev/full 2>" + quote(err.string());
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << options;
        EXPECT_EQ(readFile(err),
                  "kestrum: standard output: cannot write: No space left on device\n")
            << options;
    }
}

// SIGINT or SIGTERM left an empty temporary file beside the output.
TEST_F(Cli, SigtermLeavesNoTemporaryFile) {
    // Enough unreadable files that their messages fill a pipe nobody reads:
    // the program then waits, with its temporary output file open.
    fs::create_directory(root_ / "s");
    for (int i = 0; i < 2000; ++i)
        fs::create_symlink(path("nowhere"), root_ / "s" / ("gone" + std::to_string(i) + ".c"));
    write("result.txt", "old results");
    const std::string output = path("result.txt"), source = path("s");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(KESTRUM_PROGRAM, KESTRUM_PROGRAM, "-o", output.c_str(), source.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    const auto temporaries = [&] {
        int count = 0;
        for (const auto& e : fs::directory_iterator(root_))
            count += e.path().filename().string().starts_with("result.txt.") ? 1 : 0;
        return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (temporaries() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(temporaries(), 1);
    ::kill(child, SIGTERM);
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    ::close(pipeFds[0]);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << raw;
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(readFile(root_ / "result.txt"), "old results");
}

// A .qvd of random bytes, cut off or with line feeds only measured nothing
// and exited 0, so a --max-cc gate passed on nothing; one missing source of a
// good project ended the whole run.
TEST_F(Cli, ProjectFilesAreCheckedAndMissingSourcesLeftOut) {
    write("p/a.c", "int a(int x) { if (x) return 1; return 0; }\n");
    const std::string good = "SOURCE_EXT C\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1" + path("p") + "/\r\n";
    std::string random(300, '\0');
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    write("random.qvd", random);
    write("cut.qvd", good.substr(0, good.size() - 4));
    std::string lineFeeds = good;
    lineFeeds.erase(std::remove(lineFeeds.begin(), lineFeeds.end(), '\r'), lineFeeds.end());
    write("lf.qvd", lineFeeds);
    write("huge.qvd", "x");
    fs::resize_file(root_ / "huge.qvd", (std::uintmax_t{64} << 20) + 1);
    write("mixed.qvd", "SOURCE_EXT C\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1" + path("gone") + "/\r\n" +
                           "SOURCE_DSP 1" + path("gone.dsp") + "\r\n" + good +
                           "SOURCE_EXT PAS\r\nSOURCE_DIR 1" + path("p") + "/\r\n");
    const struct {
        const char* project;
        int status;
        std::vector<std::string> messages;
    } cases[] = {
        {"random.qvd", 2, {"not a project file: " + path("random.qvd")}},
        {"cut.qvd", 2, {"not a project file: " + path("cut.qvd")}},
        {"lf.qvd", 2, {"not a project file: " + path("lf.qvd")}},
        {"huge.qvd", 2, {path("huge.qvd") + ": cannot open project: file too large (over 64 MiB)"}},
        {"mixed.qvd",
         1,
         {path("gone") + "/: cannot search directory: No such file or directory",
          path("gone.dsp") + ": cannot read project file: No such file or directory",
          path("p") + "/: no files meeting extensions PAS"}},
    };
    for (const auto& c : cases) {
        // The gate must not pass on a project it could not read.
        const Outcome r = runHere({"--max-cc", "100", path(c.project)});
        EXPECT_EQ(r.status, c.status) << c.project;
        std::string expected;
        for (const std::string& m : c.messages)
            expected += "kestrum: " + m + "\n";
        EXPECT_EQ(r.err, expected) << c.project;
        EXPECT_EQ(r.out.find("a.c") != std::string::npos, c.status == 1) << c.project;
    }
    const Outcome r = runHere({"--max-cc", "1", path("mixed.qvd")});
    EXPECT_EQ(r.status, 1); // left-out sources outrank the gate's own status
    EXPECT_NE(r.err.find(path("p/a.c") + ":1: warning: function 'a' has cyclomatic complexity 2"),
              std::string::npos)
        << r.err;
}

// A folder that cannot be listed (as a user without the right) was left out
// without a word. As root every folder lists, so a lister double refuses one.
TEST_F(Cli, FoldersThatCannotBeListedAreNamedWithStatusOne) {
    write("t/a.c", "int a;\n");
    write("t/locked/b.c", "int b;\n");
    write("t/open/c.c", "int c;\n");
    class Refuses : public PosixFileSystem {
    public:
        explicit Refuses(std::string dir) : dir_(std::move(dir)) {}
        bool listDirectory(const std::string& dir, tarnel::FileId& self,
                           std::vector<tarnel::DirEntry>& entries) const override {
            if (dir == dir_) {
                errno = EACCES;
                return false;
            }
            return PosixFileSystem::listDirectory(dir, self, entries);
        }

    private:
        std::string dir_;
    } refuses(path("t/locked") + "/");
    const std::string qvd = "SOURCE_EXT C\r\nSOURCE_SUB 1\r\nSOURCE_DIR 1" + path("t") + "\r\n";
    write("t.qvd", qvd);
    for (const std::string& source : {path("t"), path("t.qvd")}) {
        const Outcome r = runHere({"--columns", "A", "--full-path", source}, refuses);
        EXPECT_EQ(r.status, 1) << source;
        EXPECT_EQ(r.err,
                  "kestrum: " + path("t/locked") + "/: folder left out: Permission denied\n");
        // The others are measured.
        EXPECT_EQ(r.out.find("b.c"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n" + path("t/open/c.c") + "\t"), std::string::npos) << r.out;
    }
    // Without subdirectories nothing below is searched, so nothing is missed.
    EXPECT_EQ(runHere({"--no-subdirs", path("t")}, refuses).status, 0);
    EXPECT_EQ(runHere({path("t")}).status, 0);
}

// The folders named as left out are those the search walks into and cannot
// list: hidden folders are never searched and a link loop is never followed,
// so neither is named; a source folder that cannot be listed at all fails the
// source instead. As root every folder lists, so a double refuses them.
TEST_F(Cli, LeftOutFoldersFollowTheSearchsRules) {
    write("w/a.cpp", "int a;\n");
    write("w/locked/x.cpp", "int x;\n");
    write("w/locked/inner/y.cpp", "int y;\n");
    write("w/sub/deeper/z.cpp", "int z;\n");
    write("w/.hidden/h.cpp", "int h;\n");
    fs::create_directory_symlink("..", fs::path(path("w/sub/up"))); // a loop back to the top
    class Refuses : public PosixFileSystem {
    public:
        explicit Refuses(std::set<std::string> dirs) : dirs_(std::move(dirs)) {}
        bool listDirectory(const std::string& dir, tarnel::FileId& self,
                           std::vector<tarnel::DirEntry>& entries) const override {
            if (dirs_.count(dir) != 0) {
                errno = EACCES;
                return false;
            }
            return PosixFileSystem::listDirectory(dir, self, entries);
        }

    private:
        std::set<std::string> dirs_;
    };
    const std::string top = path("w") + "/";
    EXPECT_EQ(runHere({"-x", "CPP", path("w")}).err, "");
    const Refuses locked({top + "locked/", top + "sub/deeper/", top + ".hidden/"});
    const Outcome r = runHere({"-x", "CPP", path("w")}, locked);
    EXPECT_EQ(r.status, 1);
    std::set<std::string> named;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        named.insert(line);
    }
    // inner/ is never reached; hidden folders are not searched at all, and
    // the loop through sub/up/ is not followed.
    EXPECT_EQ(named, (std::set<std::string>{
                         "kestrum: " + top + "locked/: folder left out: Permission denied",
                         "kestrum: " + top + "sub/deeper/: folder left out: Permission denied"}));
    // The top folder failing is the source's own failure, not a left-out folder.
    const Outcome whole = runHere({"-x", "CPP", path("w")}, Refuses({top}));
    EXPECT_EQ(whole.status, 2);
    EXPECT_EQ(whole.err.find("folder left out"), std::string::npos) << whole.err;
}

// A path longer than the system takes was left out without a word: folders
// nested until their path is too long, and the last one cannot be listed.
TEST_F(Cli, FolderBeyondTheLongestPathIsNamed) {
    write("deep/a.cpp", "int a;\n");
    const std::string name(200, 'd');
    int fd = ::open(path("deep").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string far = path("deep") + "/";
    while (far.size() <= PATH_MAX) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        far += name + "/";
    }
    const int file = ::openat(fd, "far.cpp", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);

    const Outcome r = runHere({"-x", "CPP", "--columns", "A", "--full-path", path("deep")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrum: " + far + ": folder left out: File name too long\n");
    EXPECT_NE(r.out.find(path("deep/a.cpp")), std::string::npos) << r.out;
    // std::filesystem cannot remove what it cannot name; rm works by handles.
    EXPECT_EQ(std::system(("rm -rf '" + path("deep") + "/" + name + "'").c_str()), 0);
}

// A name with escape sequences cleared the screen of whoever read the log.
TEST_F(Cli, NamesForPeopleShowControlBytesEscaped) {
    const std::string evil = "e\x1b[2J\x1b]0;x\x07.c";
    const std::string shown = "e\\x1b[2J\\x1b]0;x\\x07.c";
    write("n/" + evil, "int f(int x) { if (x) return 1; return 0; }\n");
    fs::create_symlink(path("nowhere"), root_ / "n" / ("gone" + evil));

    const std::string gate =
        path("n/") + shown + ":1: warning: function 'f' has cyclomatic complexity 2 (limit 1)\n";
    Outcome r = runHere({"--max-cc", "1", path("n")});
    EXPECT_EQ(r.status, 1);
    // The table is the text file's content and keeps the name; the gate
    // line on standard error is for people.
    EXPECT_EQ(r.err, "kestrum: " + path("n/gone") + shown + ": No such file or directory\n" + gate);
    EXPECT_NE(r.out.find("\n" + evil + "\t"), std::string::npos) << r.out;

    r = runHere({"-f", "csv", "--max-cc", "1", path("n/" + evil)});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find(path("n/" + evil) + ","), std::string::npos);
    EXPECT_EQ(r.err, gate);
    r = runHere({path("n/" + evil + "x")});
    EXPECT_EQ(r.err, "kestrum: " + path("n/") + shown + "x: No such file or directory\n");
}

} // namespace
} // namespace kestrum
