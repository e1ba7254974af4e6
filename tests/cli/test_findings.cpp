// Functions above a limit as CI reads them: compiler-style lines, Checkstyle
// XML, and SARIF checked against the standard's schema with a JSON Schema
// validator.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli/findings.h"
#include "cli/formats.h"
#include "run/core/utf8.h"
#include "tests/TestFolder.h"

namespace fs = std::filesystem;

namespace kestrum {
namespace {

// Builds a cyclomatic-complexity finding with the limit fixed at 15, so every complexity message
// in these tests ends in "(limit 15)".
Finding complexity(std::string path, int line, std::string name, long long value) {
    return {std::move(path), line, std::move(name), Finding::Rule::Complexity, value, 15};
}

// Builds a line-count finding whose limit the caller gives, which lets a test use a limit of 0.
Finding length(std::string path, int line, std::string name, long long value, long long limit) {
    return {std::move(path), line, std::move(name), Finding::Rule::Lines, value, limit};
}

TEST(Findings, compiler_lines) {
    EXPECT_EQ(compilerLine(complexity("src/a.c", 12, "parse", 17), "src/a.c", "parse"),
              "src/a.c:12: warning: function 'parse' has cyclomatic complexity 17 (limit 15)\n");
    EXPECT_EQ(compilerLine(length("b.cpp", 3, "X::run", 250, 200), "b.cpp", "X::run"),
              "b.cpp:3: warning: function 'X::run' has 250 lines (limit 200)\n");
    // With a count of 1 the message says "1 line" rather than "1 lines", and a limit of 0 is
    // written as it stands.
    EXPECT_EQ(compilerLine(length("b.cpp", 3, "f", 1, 0), "b.cpp", "f"),
              "b.cpp:3: warning: function 'f' has 1 line (limit 0)\n");
}

// Both a.c findings go under one file element even though the b.c finding lies between them in the
// input, and a.c, seen first, comes first.
TEST(Findings, checkstyle_groups_by_file_and_escapes) {
    const std::vector<Finding> findings = {
        complexity("a.c", 1, "f", 16),
        length("b&<c>.c", 7, "g", 30, 20),
        complexity("a.c", 9, "op\x1b<\xE9", 20),
    };
    // The expected text escapes &, < and > in the file name and writes quotes in messages as
    // &apos;. In the name op\x1b<\xE9, the control byte and the broken byte each become U+FFFD (EF
    // BF BD), while < becomes &lt;.
    EXPECT_EQ(checkstyleReport(findings, "1.0.0"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<checkstyle version=\"1.0.0\">\n"
              "  <file name=\"a.c\">\n"
              "    <error line=\"1\" severity=\"warning\" message=\"function &apos;f&apos; has "
              "cyclomatic complexity 16 (limit 15)\" source=\"kestrum.cyclomatic-complexity\"/>\n"
              "    <error line=\"9\" severity=\"warning\" message=\"function &apos;op\xEF\xBF\xBD"
              "&lt;\xEF\xBF\xBD&apos; has cyclomatic complexity 20 (limit 15)\" "
              "source=\"kestrum.cyclomatic-complexity\"/>\n"
              "  </file>\n"
              "  <file name=\"b&amp;&lt;c&gt;.c\">\n"
              "    <error line=\"7\" severity=\"warning\" message=\"function &apos;g&apos; has "
              "30 lines (limit 20)\" source=\"kestrum.function-length\"/>\n"
              "  </file>\n"
              "</checkstyle>\n");
    EXPECT_EQ(checkstyleReport({}, "1.0.0"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"1.0.0\">\n"
              "</checkstyle>\n");
}

TEST(Findings, valid_utf8_replaces_only_broken_bytes) {
    EXPECT_EQ(validUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // A lone E9 lacks its continuation bytes, so it is replaced by one U+FFFD while "caf" is kept.
    EXPECT_EQ(validUtf8("caf\xE9"), "caf\xEF\xBF\xBD");
    EXPECT_EQ(validUtf8("\xC3"), "\xEF\xBF\xBD");
    // ED A0 80 encodes a surrogate, which UTF-8 forbids, so each of its three bytes gets its own
    // U+FFFD and the following x is kept.
    EXPECT_EQ(validUtf8("\xED\xA0\x80x"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"); // surrogate
}

class Sarif : public ::testing::Test {
protected:
    // Validates `log` against the schema and runs `check`, a Python expression
    // over the parsed log `s`, which must be true. Returns the script's status.
    int validate(const std::string& log, const std::string& check) {
        // The log is written in binary mode so its bytes reach the validator unchanged.
        std::ofstream(root_ / "log.sarif", std::ios::binary) << log;
        // The script exits with 3 when the check is false. A schema failure raises an uncaught
        // exception instead, which also gives a nonzero status, so either way the comparison with
        // 0 fails.
        std::ofstream(root_ / "check.py") << "import json, sys, jsonschema\n"
                                             "schema = json.load(open(sys.argv[1]))\n"
                                             "s = json.load(open(sys.argv[2]))\n"
                                             "jsonschema.validate(s, schema)\n"
                                             "sys.exit(0 if ("
                                          << check << ") else 3)\n";
        // Each path is single-quoted so that spaces in it do not split the shell arguments.
        const std::string cmd = "/usr/bin/python3 '" + (root_ / "check.py").string() + "' '" +
                                std::string(KESTRUM_SARIF_SCHEMA) + "' '" +
                                (root_ / "log.sarif").string() + "'";
        const int raw = std::system(cmd.c_str());
        // A script ended by a signal gives -1 instead of an exit status, so it can never count as
        // 0.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // folder_ is declared before root_ so that it is built first; root_ binds to a reference held
    // by folder_.
    TestFolder folder_{"kestrum-sarif"};
    const fs::path& root_ = folder_.root();
};

// The expected URIs show both forms: the relative path keeps its form with the space written as
// %20, while the absolute path becomes a file URI with its raw E9 byte written as %E9. The quotes
// in the name survive into the message text.
TEST_F(Sarif, log_is_valid_and_names_each_location) {
    const std::vector<Finding> findings = {
        complexity("src/a b.c", 12, "parse", 17),
        length("/abs/caf\xE9.c", 4, "X::\"run\"", 250, 200),
    };
    const std::string log = sarifLog(findings, "1.0.0");
    EXPECT_EQ(validate(log, "len(s['runs'][0]['results']) == 2 and "
                            "s['runs'][0]['tool']['driver']['version'] == '1.0.0' and "
                            "[r['ruleId'] for r in s['runs'][0]['results']] == "
                            "['cyclomatic-complexity', 'function-length'] and "
                            "[r['locations'][0]['physicalLocation']['region']['startLine'] "
                            "for r in s['runs'][0]['results']] == [12, 4] and "
                            "[r['locations'][0]['physicalLocation']['artifactLocation']['uri'] "
                            "for r in s['runs'][0]['results']] == "
                            "['src/a%20b.c', 'file:///abs/caf%E9.c'] and "
                            "s['runs'][0]['results'][1]['message']['text'] == "
                            "\"function 'X::\\\"run\\\"' has 250 lines (limit 200)\""),
              0);
}

TEST_F(Sarif, empty_log_is_valid) {
    // Even with no findings, the run must hold a results array, and it must be empty.
    EXPECT_EQ(validate(sarifLog({}, "1.0.0"), "s['runs'][0]['results'] == []"), 0);
}

// The check is simply True, so a nonzero status can come only from the schema rejecting the log.
TEST_F(Sarif, schema_catches_a_broken_log) {
    // The validator must be able to fail: a result without its message.
    EXPECT_NE(validate("{\"version\": \"2.1.0\", \"runs\": [{\"tool\": {\"driver\": {\"name\": "
                       "\"k\"}}, \"results\": [{\"ruleId\": \"x\"}]}]}",
                       "True"),
              0);
}

} // namespace
} // namespace kestrum
