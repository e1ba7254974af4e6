// Every code example of docs/metrics.md is measured as the line before it
// says ("Counts as C++: 6 lines, 2 effective, ...") and must give exactly the
// counts stated there, so the document cannot drift from the analyzer.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "tarnel.h"

namespace {

struct Example {
    int line = 0;         // line of the counts statement in the document
    std::string language; // "C", "C++" or "Visual Basic"
    std::string counts;   // the list after the colon, without the final period
    std::string code;     // the block, each line ending with a line feed
};

std::vector<std::string> readLines(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string lastNonBlankBefore(const std::vector<std::string>& lines, std::size_t i,
                               int& lineNumber) {
    while (i > 0) {
        --i;
        if (lines[i].find_first_not_of(" \t") != std::string::npos) {
            lineNumber = static_cast<int>(i) + 1;
            return lines[i];
        }
    }
    return {};
}

// The fenced blocks tagged c, cpp or vb, each with the statement before it.
// A source block without a statement is an error: every example is checked.
std::vector<Example> examplesOf(const std::vector<std::string>& lines,
                                std::vector<std::string>& errors) {
    static const std::regex statement(R"(^Counts as (C\+\+|C|Visual Basic): (.*)\.$)");
    std::vector<Example> examples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("```"))
            continue;
        const std::string tag = lines[i].substr(3);
        std::size_t end = i + 1;
        while (end < lines.size() && !lines[end].starts_with("```"))
            ++end;
        if (tag == "c" || tag == "cpp" || tag == "vb") {
            Example e;
            std::smatch m;
            const std::string before = lastNonBlankBefore(lines, i, e.line);
            if (std::regex_match(before, m, statement)) {
                e.language = m[1];
                e.counts = m[2];
                for (std::size_t k = i + 1; k < end; ++k)
                    e.code += lines[k] + "\n";
                examples.push_back(e);
            } else {
                errors.push_back("line " + std::to_string(i + 1) +
                                 ": a source block without a \"Counts as\" line before it");
            }
        }
        i = end;
    }
    return examples;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

struct Measured {
    mtrc_lines counts{};
    std::vector<int> complexities; // per function, in file order
};

std::optional<Measured> measure(const Example& e, const testing_files::TempDir& dir) {
    std::string path = dir.write("example-" + std::to_string(e.line), e.code);
    const int language = e.language == "C++" ? 0 : e.language == "C" ? 1 : 2;
    std::unique_ptr<mtrc_lines, decltype(&mtrc_code_Release)> r(
        mtrc_code_Analyze(path.data(), language, 1, 1), &mtrc_code_Release);
    if (!r)
        return std::nullopt;
    Measured m;
    m.counts = *r;
    // A record whose block closed as something else keeps no numbers (cc 0).
    for (const mtrc_func* f = r->func_list; f; f = f->next)
        if (f->cc > 0)
            m.complexities.insert(m.complexities.begin(), f->cc);
    return m;
}

// Compares one stated item ("6 lines", "complexities 3 and 1", "functions
// not measured") with the measurement; returns the difference as text, or
// nothing when they agree.
std::string compareItem(const std::string& item, const Measured& m) {
    const mtrc_lines& c = m.counts;
    if (item == "functions not measured") {
        const bool notMeasured = c.functions == -1 && c.cc_min == -1 && c.cc_max == -1 &&
                                 c.cc_avg == -1 && c.classes == -1 && c.structs == -1;
        return notMeasured ? "" : item + ": functions " + std::to_string(c.functions);
    }
    if (item.starts_with("complexity ") || item.starts_with("complexities ")) {
        std::vector<int> stated;
        for (const std::string& n : split(item.substr(item.find(' ') + 1), " and "))
            stated.push_back(std::stoi(n));
        std::string got;
        for (int cc : m.complexities)
            got += (got.empty() ? "" : " and ") + std::to_string(cc);
        return stated == m.complexities ? "" : item + ": measured " + got;
    }
    static const std::regex counted(R"(^(-?\d+) (\w+)$)");
    std::smatch match;
    if (!std::regex_match(item, match, counted))
        return item + ": not understood";
    const int stated = std::stoi(match[1]);
    const std::string name = match[2];
    int got = 0;
    if (name == "line" || name == "lines")
        got = c.lines;
    else if (name == "effective")
        got = c.effective;
    else if (name == "comment")
        got = c.comments;
    else if (name == "blank")
        got = c.blanks;
    else if (name == "function" || name == "functions")
        got = c.functions;
    else if (name == "class" || name == "classes")
        got = c.classes;
    else if (name == "struct" || name == "structs")
        got = c.structs;
    else
        return item + ": not understood";
    return stated == got ? "" : item + ": measured " + std::to_string(got);
}

TEST(MetricsDocument, EveryExampleGivesTheStatedCounts) {
    const std::vector<std::string> lines = readLines(METRICS_DOC);
    ASSERT_FALSE(lines.empty()) << "cannot read " << METRICS_DOC;
    std::vector<std::string> errors;
    const std::vector<Example> examples = examplesOf(lines, errors);
    // The document explains each rule with an example; a format change that
    // made the reader find none must not pass as "all examples agree".
    EXPECT_GE(examples.size(), 10u);

    testing_files::TempDir dir;
    for (const Example& e : examples) {
        const auto m = measure(e, dir);
        if (!m) {
            errors.push_back("line " + std::to_string(e.line) + ": not measured");
            continue;
        }
        const std::vector<std::string> items = split(e.counts, ", ");
        bool statesLines = false;
        for (const std::string& item : items) {
            statesLines = statesLines || item.ends_with(" lines") || item.ends_with(" line");
            const std::string difference = compareItem(item, *m);
            if (!difference.empty())
                errors.push_back("line " + std::to_string(e.line) + ": " + difference);
        }
        if (!statesLines)
            errors.push_back("line " + std::to_string(e.line) + ": states no line count");
    }
    std::string all;
    for (const std::string& error : errors)
        all += error + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

} // namespace
