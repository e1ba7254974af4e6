// Functions above a limit, as CI reads them: compiler-style warning lines,
// SARIF 2.1.0 for code-scanning services, and Checkstyle XML for dashboards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrum {

// One function above one limit.
struct Finding {
    enum class Rule { Complexity, Lines };

    std::string path; // the file as the report names it
    int line = 0;     // 1-based line of the function's header
    std::string name; // the function's name, its bytes as in the source
    Rule rule = Rule::Complexity;
    long long value = 0; // the function's complexity or lines
    long long limit = 0;
};

// The rule's id in SARIF and Checkstyle: "cyclomatic-complexity" or "function-length".
const char* ruleId(Finding::Rule rule);

// "function 'NAME' has cyclomatic complexity 17 (limit 15)", or "... has 250
// lines (limit 200)", with the name as given.
std::string findingMessage(const Finding& finding, std::string_view name);

// "PATH:LINE: warning: MESSAGE\n", the form compilers use, which editors and
// CI problem matchers read. Path and name are written as given: a caller that
// writes for people passes them with control bytes escaped.
std::string compilerLine(const Finding& finding, std::string_view path, std::string_view name);

// A SARIF 2.1.0 log with one run of the tool `kestrum` at `version` and one
// result per finding.
std::string sarifLog(const std::vector<Finding>& findings, std::string_view version);

// A Checkstyle XML report: one <file> per file, in the order of the findings,
// one <error> per finding.
std::string checkstyleReport(const std::vector<Finding>& findings, std::string_view version);

} // namespace kestrum
