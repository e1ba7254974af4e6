// Inputs that would make a backward walk or a forward scan quadratic: each is
// a few MiB, and ctest runs this program under a time limit about ten times
// what linear work needs (in the sanitizer build too), so a quadratic path
// coming back fails here instead of hanging a user's run.
#include <gtest/gtest.h>

#include <string>

#include "analyzer.h"

namespace {

std::string repeat(const std::string& piece, std::size_t target) {
    std::string text;
    text.reserve(target + piece.size());
    while (text.size() < target) {
        text += piece;
    }
    return text;
}

struct CraftedCase {
    const char* name;
    std::string text;
};

std::ostream& operator<<(std::ostream& os, const CraftedCase& c) {
    return os << c.name;
}

constexpr std::size_t kSize = 4u << 20;

class LinearTime : public testing::TestWithParam<CraftedCase> {};

TEST_P(LinearTime, finishes_with_and_without_lists) {
    const std::string& text = GetParam().text;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (int language : {tarnel::LangCpp, tarnel::LangC}) {
        for (bool lists : {false, true}) {
            mtrc_lines* r = tarnel::analyzeBuffer(data, text.size(), language, lists, lists);
            ASSERT_NE(r, nullptr);
            // One line unless the input holds line feeds: the scan saw every byte.
            EXPECT_GE(r->lines, 1);
            mtrc_code_Release(r);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Crafted, LinearTime,
    testing::Values(
        CraftedCase{"braces", repeat("{}", kSize)},
        CraftedCase{"if_without_condition", repeat("if ", kSize)},
        CraftedCase{"close_colon_brace_if", repeat("):{ if }", kSize)},
        CraftedCase{"opens_then_functions", repeat("( ", kSize / 2) + repeat(") {}", kSize / 2)},
        CraftedCase{"header_then_colon_blocks", "f():" + repeat("{}:", kSize)},
        CraftedCase{"nested_braces", std::string(kSize / 2, '{') + std::string(kSize / 2, '}')},
        CraftedCase{"while_unclosed", repeat("while (", kSize)},
        CraftedCase{"operator_functions", repeat(" operator +(){}", kSize)},
        CraftedCase{"class_keywords", repeat("class {", kSize)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
