// Function and class name scans, directly and through the analyzer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analyzer.h"
#include "classify.h"
#include "names.h"

namespace {

const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

struct FunctionCase {
    const char* name;
    std::string text; // the scan starts at the last "{"
    const char* expected;
    bool lineBreak;
};

std::ostream& operator<<(std::ostream& os, const FunctionCase& c) {
    return os << c.name;
}

class FunctionNames : public testing::TestWithParam<FunctionCase> {};

TEST_P(FunctionNames, scan) {
    const FunctionCase& c = GetParam();
    const std::size_t brace = c.text.rfind('{');
    ASSERT_NE(brace, std::string::npos);
    const tarnel::FunctionName found =
        tarnel::scanFunctionName(bytes(c.text), c.text.size(), brace);
    char* text = tarnel::copyName(bytes(c.text), found);
    EXPECT_STREQ(text, c.expected);
    EXPECT_EQ(found.lineBreak, c.lineBreak);
    delete[] text;
}

TEST_P(FunctionNames, analyzer_names_the_record_alike) {
    const FunctionCase& c = GetParam();
    const std::string text = c.text + "\n}\n";
    mtrc_lines* r = tarnel::analyzeCpp(bytes(text), text.size(), false, true, false);
    ASSERT_NE(r->func_list, nullptr);
    EXPECT_STREQ(r->func_list->name, c.expected);
    mtrc_code_Release(r);
}

const FunctionCase kFunctionCases[] = {
    {"plain_function", "int f(int a) {", "f", false},
    {"member_defined_outside_keeps_class", "int Shape::area(void) const {", "Shape::area", false},
    {"pointer_star_against_name_is_kept", "char *dup(const char *s) {", "*dup", false},
    {"spaces_before_parenthesis_are_dropped", "int f   (int a) {", "f", false},
    {"tab_before_parenthesis_is_dropped", "int f\t(int a) {", "f", false},
    {"operator_with_space_keeps_keyword", "bool operator ==(const A& o) {", "operator ==", false},
    {"member_operator_keeps_class", "bool A::operator ==(const A& o) const {",
     "A::operator ==", false},
    {"operator_without_space", "bool A::operator==(const A& o) {", "A::operator==", false},
    {"one_initializer_on_header_line", "A::A(int x) : m(x) {", "A::A", false},
    {"one_initializer_on_next_line", "A::A(int x)\n  : m(x) {", "A::A", true},
    {"two_initializers_give_the_last_member", "A::A() : a(1), b(2) {", "b", false},
    {"brace_on_next_line_sets_line_break", "int f(void)\n{", "f", true},
    {"brace_after_crlf_sets_line_break", "int f(void)\r\n{", "f", true},
    {"line_break_inside_parameters_is_not_a_break", "int f(int a,\n      int b) {", "f", false},
    {"nested_parentheses_in_parameters", "void f(int (*cb)(int)) {", "f", false},
    {"name_at_first_byte", "f() {", "f", false},
    // A walk that finds no ")" or no matching "(" stops at the first byte, and
    // the name is taken from there: the first byte, or nothing when that byte
    // is a word separator or is the parenthesis found.
    {"no_parenthesis_takes_the_first_byte", "x: {", "x", false},
    {"no_parenthesis_takes_only_the_first_byte", "ab: {", "a", false},
    {"no_parenthesis_after_a_comment_takes_the_slash", "/* c */ x: {", "/", false},
    {"no_parenthesis_sets_line_break_on_the_way", "x:\n{", "x", true},
    {"unmatched_closing_parenthesis_takes_the_first_byte", "a) {", "a", false},
    {"unmatched_parenthesis_pair_takes_the_first_byte", "ab c)) {", "a", false},
    {"initializer_without_parameter_list_takes_the_first_byte", "ab : m(1) {", "a", false},
    {"separator_at_first_byte_gives_empty_name", " x: {", "", false},
    {"parenthesis_at_first_byte_gives_empty_name", ") {", "", false},
    {"matched_parenthesis_at_first_byte_gives_empty_name", "(a) {", "", false},
    {"parenthesis_in_comment_ends_the_search", "int f(int a) /* (x) */ {", "/*", false},
};

INSTANTIATE_TEST_SUITE_P(Names, FunctionNames, testing::ValuesIn(kFunctionCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClassCase {
    const char* name;
    std::string text;     // the scan starts at the first "{" after the keyword
    const char* expected; // null: no record
};

std::ostream& operator<<(std::ostream& os, const ClassCase& c) {
    return os << c.name;
}

class ClassNames : public testing::TestWithParam<ClassCase> {};

TEST_P(ClassNames, scan) {
    const ClassCase& c = GetParam();
    const std::size_t brace = c.text.find('{', c.text.find("class"));
    ASSERT_NE(brace, std::string::npos);
    mtrc_class* found = tarnel::scanClassName(bytes(c.text), c.text.size(), brace);
    if (c.expected == nullptr) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->name, c.expected);
        EXPECT_EQ(found->next, nullptr);
        delete[] found->name;
        delete found;
    }
}

TEST_P(ClassNames, analyzer_counts_the_class_and_lists_the_name) {
    const ClassCase& c = GetParam();
    mtrc_lines* r = tarnel::analyzeCpp(bytes(c.text), c.text.size(), false, false, true);
    EXPECT_EQ(r->classes, 1);
    if (c.expected == nullptr) {
        EXPECT_EQ(r->class_list, nullptr);
    } else {
        ASSERT_NE(r->class_list, nullptr);
        EXPECT_STREQ(r->class_list->name, c.expected);
    }
    mtrc_code_Release(r);
}

const ClassCase kClassCases[] = {
    {"plain_class", "\nclass Shape {\n};\n", "Shape"},
    {"base_list_ends_at_colon", "\nclass Square: public Shape {\n};\n", "Square"},
    {"export_macro_is_taken_as_name", "\nclass EXPORT Shape {\n};\n", "EXPORT"},
    {"brace_against_name_is_kept", "\nclass Shape{\n};\n", "Shape{"},
    {"carriage_return_is_kept", "\nclass Shape\r\n{\r\n};\r\n", "Shape\r"},
    {"tabs_after_keyword_are_skipped", "\nclass\t\tShape {\n};\n", "Shape"},
    {"word_class_in_comment_is_found_first", "\nclass A /* class B */ {\n};\n", "B"},
    {"keyword_beyond_1023_bytes_gives_no_record",
     "\nclass Far\n" + std::string(1100, ' ') + "{\n};\n", nullptr},
    {"keyword_1023_bytes_back_is_found", "\nclass Near" + std::string(1013, ' ') + "{\n};\n",
     "Near"},
};

INSTANTIATE_TEST_SUITE_P(Names, ClassNames, testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordTest, sets_and_boundaries) {
    // Leading space, tab and line feed; trailing space, line feed and the end.
    const std::string text = "x operator \toperator\noperator";
    const auto* d = bytes(text);
    EXPECT_TRUE(tarnel::keywordAt(d, text.size(), 2, tarnel::kOperatorWord));
    EXPECT_TRUE(tarnel::keywordAt(d, text.size(), 12, tarnel::kOperatorWord));
    EXPECT_TRUE(tarnel::keywordAt(d, text.size(), 21, tarnel::kOperatorWord));
    const std::string badLead = "xoperator ";
    EXPECT_FALSE(tarnel::keywordAt(bytes(badLead), badLead.size(), 1, tarnel::kOperatorWord));
    const std::string badTrail = " operator(";
    EXPECT_FALSE(tarnel::keywordAt(bytes(badTrail), badTrail.size(), 1, tarnel::kOperatorWord));
    const std::string first = "operator ";
    EXPECT_FALSE(tarnel::keywordAt(bytes(first), first.size(), 0, tarnel::kOperatorWord));
    const std::string nul("(class\0", 7);
    EXPECT_TRUE(tarnel::keywordAt(bytes(nul), nul.size(), 1, tarnel::kClassWord));
    const std::string cr = "(class\r";
    EXPECT_FALSE(tarnel::keywordAt(bytes(cr), cr.size(), 1, tarnel::kClassWord));
    const std::string upper = "(Class ";
    EXPECT_FALSE(tarnel::keywordAt(bytes(upper), upper.size(), 1, tarnel::kClassWord));
}

} // namespace

namespace {

// A crafted file without word separators gave every function a name reaching
// back to the start of the file, so the names grew with the square of the
// file; a name now keeps at most its last kMaxNameLength bytes, and a class
// name its first.
TEST(LongNames, FunctionNamesKeepTheirLastBytesAndClassNamesTheirFirst) {
    const std::string name = "a" + std::string(tarnel::kMaxNameLength + 10, 'b') + "z";
    const std::string text = name + "() {";
    const tarnel::FunctionName found =
        tarnel::scanFunctionName(bytes(text), text.size(), text.rfind('{'));
    char* copy = tarnel::copyName(bytes(text), found);
    EXPECT_EQ(std::string(copy), std::string(tarnel::kMaxNameLength - 1, 'b') + "z");
    delete[] copy;

    // A class name runs to the next blank, line feed or colon: here the rest
    // of the file, of which the record keeps the first kMaxNameLength bytes.
    const std::string classText =
        "\nclass c{" + std::string(tarnel::kMaxNameLength + 5, 'c') + "\n";
    mtrc_class* cls = tarnel::scanClassName(bytes(classText), classText.size(), 8);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(std::string(cls->name), "c{" + std::string(tarnel::kMaxNameLength - 2, 'c'));
    delete[] cls->name;
    delete cls;
}

} // namespace

namespace {

using tarnel::Pos;
using tarnel::SimdLevel;

std::vector<SimdLevel> levelsToTry() {
    std::vector<SimdLevel> out;
    for (SimdLevel level :
         {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (tarnel::simdLevelAvailable(level)) {
            out.push_back(level);
        }
    }
    return out;
}

// The walks that go back 64 bytes at a time give what a walk byte by byte
// gives: set bytes at the buffer's first and last byte and on both sides of
// each 64-byte edge, with starts, floors and restarts around those edges.
TEST(BackwardSearch, finds_the_positions_a_plain_walk_finds) {
    constexpr tarnel::ByteSet kSet = tarnel::makeByteSet("(;");
    const std::vector<Pos> edges = {0, 1, 2, 62, 63, 64, 65, 126, 127, 128, 129, 191, 192};
    std::mt19937 rng(6464);
    for (const SimdLevel level : levelsToTry()) {
        const tarnel::SetFinder find = tarnel::setFinderFor(level);
        for (const std::size_t size : {1, 2, 63, 64, 65, 127, 128, 129, 193, 300}) {
            for (int round = 0; round < 40; ++round) {
                // Sparse or dense, so that windows without any byte of the set occur too.
                std::string text(size, 'x');
                const unsigned density = round % 2 == 0 ? 3 : 40;
                for (auto& c : text) {
                    if (rng() % density == 0) {
                        c = rng() % 2 == 0 ? '(' : ';';
                    }
                }
                for (const Pos e : edges) {
                    if (static_cast<std::size_t>(e) < size && round % 3 == 0) {
                        text[static_cast<std::size_t>(e)] = '(';
                    }
                }
                const Pos last = static_cast<Pos>(size) - 1;
                std::vector<Pos> starts = {last, -1};
                std::vector<Pos> floors = {0, 1};
                for (const Pos e : edges) {
                    if (e <= last) {
                        starts.push_back(e);
                        floors.push_back(e);
                    }
                }
                const Pos from = starts[rng() % starts.size()];
                const Pos floor = floors[rng() % floors.size()];
                // After the first position found, the walk goes on from a
                // lower one, sometimes in the same 64 bytes.
                const Pos again = from - 1 - static_cast<Pos>(rng() % 130);
                std::vector<Pos> expected;
                bool restarted = false;
                for (Pos p = from; p >= floor; --p) {
                    if (!expected.empty() && !restarted) {
                        restarted = true;
                        p = std::min(p, again);
                        if (p < floor) {
                            break;
                        }
                    }
                    if (text[static_cast<std::size_t>(p)] == '(' ||
                        text[static_cast<std::size_t>(p)] == ';') {
                        expected.push_back(p);
                    }
                }
                std::vector<Pos> found;
                tarnel::BackwardSearch search(bytes(text), kSet, find, from, floor);
                for (Pos p = search.next(); p >= 0; p = search.next()) {
                    found.push_back(p);
                    if (found.size() == 1) {
                        search.restart(std::min(p - 1, again));
                    }
                }
                ASSERT_EQ(found, expected)
                    << "level " << static_cast<int>(level) << " size " << size << " from " << from
                    << " floor " << floor << " restart " << again << " text " << text;
            }
        }
    }
}

// The "(" of each parameter list, found at the function's brace by walking
// back and skipping lists matched before, is the one a plain count finds:
// lists longer and shorter than those remembered, nested and side by side,
// unmatched ones, and the same ")" asked for twice.
TEST(BackwardSearch, parameter_lists_match_as_a_plain_count_matches_them) {
    std::mt19937 rng(1729);
    for (const SimdLevel level : levelsToTry()) {
        tarnel::setSimdLevel(level);
        for (int round = 0; round < 300; ++round) {
            std::string text;
            const std::size_t size = 1 + rng() % 600;
            const unsigned letters = 1 + round % 8; // longer lists in later rounds
            while (text.size() < size) {
                const unsigned r = rng() % (letters + 2);
                text += r == 0 ? '(' : r == 1 ? ')' : 'x';
            }
            tarnel::NameScanMemo memo;
            for (std::size_t close = 0; close < text.size(); ++close) {
                if (text[close] != ')' || rng() % 3 == 0) {
                    continue;
                }
                const Pos expected =
                    tarnel::matchingOpenParen(bytes(text), static_cast<Pos>(close));
                for (int twice = 0; twice < (rng() % 4 == 0 ? 2 : 1); ++twice) {
                    ASSERT_EQ(memo.openParenOf(bytes(text), static_cast<Pos>(close)), expected)
                        << "level " << static_cast<int>(level) << " close " << close << " in "
                        << text;
                }
            }
        }
    }
    tarnel::setSimdLevel(tarnel::bestSimdLevel());
}

// Names whose walks cross 64-byte edges or reach the first byte: the
// analyzer, whose walks go 64 bytes at a time, names each function as the
// plain scan from its brace does.
TEST(BackwardSearch, names_across_64_byte_edges_are_the_plain_scan_names) {
    const char* const kHeaders[] = {
        "%bool operator ==(int a) {",
        "x;%name(a) {",
        "%A::operator()(b) : m(c) {",
        "}%\tf(a)\n{",
        "%oper ator(a) {",
        "/*%*/ operator +(x) {",
    };
    for (const SimdLevel level : levelsToTry()) {
        tarnel::setSimdLevel(level);
        for (const char* header : kHeaders) {
            for (std::size_t fill = 0; fill < 140; ++fill) {
                for (const char filler : {'a', ' ', 'o', '('}) {
                    std::string text = header;
                    text.replace(text.find('%'), 1, std::string(fill, filler));
                    const tarnel::FunctionName plain =
                        tarnel::scanFunctionName(bytes(text), text.size(), text.rfind('{'));
                    char* expected = tarnel::copyName(bytes(text), plain);
                    text += "}\n";
                    mtrc_lines* r =
                        tarnel::analyzeCpp(bytes(text), text.size(), false, true, false);
                    ASSERT_NE(r->func_list, nullptr) << text;
                    EXPECT_STREQ(r->func_list->name, expected)
                        << "level " << static_cast<int>(level) << " text " << text;
                    delete[] expected;
                    mtrc_code_Release(r);
                }
            }
        }
    }
    tarnel::setSimdLevel(tarnel::bestSimdLevel());
}

} // namespace
