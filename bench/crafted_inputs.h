// Inputs made to drive the analyzer's backward walks and forward scans into
// quadratic time or unbounded memory, if it let them: the analyzer benchmark
// prints their rates and memory, and a test runs them under a time limit.
#pragma once

#include <cstddef>
#include <string>

namespace crafted {

inline std::string repeat(const std::string& piece, std::size_t target) {
    std::string text;
    text.reserve(target + piece.size());
    while (text.size() < target) {
        text += piece;
    }
    return text;
}

struct Input {
    const char* id;    // a name for a test case
    const char* label; // how the benchmark shows it
    std::string (*make)(std::size_t size);
};

inline const Input kInputs[] = {
    {"braces", "\"{}\" repeated", [](std::size_t n) { return repeat("{}", n); }},
    {"if_without_condition", "\"if \" repeated", [](std::size_t n) { return repeat("if ", n); }},
    {"close_colon_brace_if", "\"):{ if }\" repeated",
     [](std::size_t n) { return repeat("):{ if }", n); }},
    {"brace_if_close", "\"{if)}\" repeated", [](std::size_t n) { return repeat("{if)}", n); }},
    {"opens_then_functions", "\"( \" then \") {}\"",
     [](std::size_t n) { return repeat("( ", n / 2) + repeat(") {}", n / 2); }},
    {"header_then_colon_blocks", "\"f():\" then \"{}:\"",
     [](std::size_t n) { return "f():" + repeat("{}:", n); }},
    {"nested_braces", "\"{\" nested, then \"}\"",
     [](std::size_t n) { return std::string(n / 2, '{') + std::string(n / 2, '}'); }},
    {"while_unclosed", "\"while (\" unclosed", [](std::size_t n) { return repeat("while (", n); }},
    {"operator_functions", "\" operator +(){}\" repeated",
     [](std::size_t n) { return repeat(" operator +(){}", n); }},
    {"class_keywords", "\"class {\" repeated", [](std::size_t n) { return repeat("class {", n); }},
};

} // namespace crafted
