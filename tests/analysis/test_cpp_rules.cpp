// The C and C++ analyzer's rules, case by case, on bytes in memory.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analyzer.h"
#include "function_place.h"

namespace {

// Runs the C/C++ analyzer once on a string's bytes and owns the resulting mtrc_lines until the
// scope ends, then releases it with mtrc_code_Release. The text is passed as a pointer and an
// explicit size, so an embedded NUL byte is analysed like any other byte, as the nul_byte_is_code
// case relies on.
struct Result {
    mtrc_lines* r;
    // cMode switches to C mode, where two slashes open no comment. wantF and wantC ask for the
    // function and class lists, which otherwise stay null, as the CppLists tests check. The
    // defaults give C++ mode with no lists, which is the setting the line and block tables use.
    explicit Result(const std::string& text, bool cMode = false, bool wantF = false,
                    bool wantC = false)
        : r(tarnel::analyzeCpp(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               cMode, wantF, wantC)) {}
    ~Result() { mtrc_code_Release(r); }
    // Copying is removed because two copies would hand the same pointer to mtrc_code_Release
    // twice.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    // Gives read-only member access, so a test writes r->lines instead of r.r->lines.
    const mtrc_lines* operator->() const { return r; }
};

// ---- Line counts ----------------------------------------------------------------

struct LineCase {
    const char* name;
    std::string text;
    bool cMode;
    int lines, comments, blanks, effective;
};

// Prints only the case name, so gtest reports a failing parameter by its name instead of dumping
// the struct's bytes.
std::ostream& operator<<(std::ostream& os, const LineCase& c) {
    return os << c.name;
}

class CppLines : public testing::TestWithParam<LineCase> {};

TEST_P(CppLines, counts) {
    const LineCase& c = GetParam();
    // Each line case runs without function or class lists, in the mode the case names.
    Result r(c.text, c.cMode);
    EXPECT_EQ(r->lines, c.lines);
    EXPECT_EQ(r->comments, c.comments);
    EXPECT_EQ(r->blanks, c.blanks);
    EXPECT_EQ(r->effective, c.effective);
}

// Each row holds the name, the text and the C mode flag, then the expected lines, comments, blanks
// and effective lines. In "code_then_open_block_comment" the first line holds code and opens a
// comment, and the second only closes it. That gives 2 lines, both counted as comment lines, and 1
// effective line.
const LineCase kLineCases[] = {
    {"empty_file_is_one_blank_line", "", false, 1, 0, 1, 0},
    {"one_line_feed", "\n", false, 1, 0, 1, 0},
    {"last_line_without_line_feed", "int x;\nint y;", false, 2, 0, 0, 2},
    {"last_line_with_line_feed", "int x;\nint y;\n", false, 2, 0, 0, 2},
    {"declaration_then_closed_block_comment", "int x; /* c */\n", false, 1, 1, 0, 1},
    {"two_closed_comments_count_once", "int x; /* a */ /* b */\n", false, 1, 1, 0, 1},
    {"closed_comment_then_line_comment_counts_once", "int x; /* a */ // b\n", false, 1, 1, 0, 1},
    {"closing_brace_alone_is_neither", "}\n", false, 1, 0, 0, 0},
    {"closing_brace_and_semicolon_is_neither", "};\n", false, 1, 0, 0, 0},
    {"punctuation_only_is_neither", "( ) , ;\n", false, 1, 0, 0, 0},
    {"colon_alone_is_code", "int a;\n:\nint b;\n", false, 3, 0, 0, 3},
    {"colon_in_a_comment_is_no_code", "/* : */\n; // :\n", false, 2, 2, 0, 0},
    {"string_literal_alone_is_effective", "\"abc\"\n", false, 1, 0, 0, 1},
    {"line_comment_in_cpp_mode", "// words\n", false, 1, 1, 0, 0},
    {"two_slashes_in_c_mode_are_code", "// words\n", true, 1, 0, 0, 1},
    {"block_comment_in_c_mode", "/* words */\n", true, 1, 1, 0, 0},
    {"multiline_block_comment_every_line", "/* a\nb\nc */\n", false, 3, 3, 0, 0},
    {"code_after_multiline_close_is_comment_only", "/* a\nb */ int x;\n", false, 2, 2, 0, 0},
    {"code_then_open_block_comment", "int x; /* a\nb */\n", false, 2, 2, 0, 1},
    {"stars_and_slashes_only_is_blank", " * / \n", false, 1, 0, 1, 0},
    {"whitespace_only_is_blank", " \t \r\n", false, 1, 0, 1, 0},
    {"crlf_lines", "int x;\r\n\r\n// c\r\n", false, 3, 1, 1, 1},
    {"bytes_above_127_are_code", "\xc3\xa9\n", false, 1, 0, 0, 1},
    {"nul_byte_is_code", std::string("\0\n", 2), false, 1, 0, 0, 1},
    {"unclosed_block_comment_at_end", "int x;\n/* open\nmore", false, 3, 2, 0, 1},
    {"unclosed_literal_at_end", "int x;\n\"abc", false, 2, 0, 0, 2},
    {"escaped_quote_stays_in_literal", "s = \"a\\\"b\"; /* c */\n", false, 1, 1, 0, 1},
    {"double_backslash_ends_literal", "s = \"\\\\\"; /* c */\n", false, 1, 1, 0, 1},
    {"comment_opener_inside_literal", "s = \"/*\";\nint x;\n", false, 2, 0, 0, 2},
    {"apostrophe_in_comment_opens_no_literal", "// don't\nint x;\n", false, 2, 1, 0, 1},
    {"comment_close_between_quotes_still_closes", "/* a \"*/\" */\nint x;\n", false, 2, 1, 0, 2},
    {"blank_line_inside_block_comment_is_comment", "/*\n\n*/\n", false, 3, 3, 0, 0},
};

// The name generator turns each case's name field into the test's suffix. Names must therefore
// stay unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CppLines, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Blocks and complexity ------------------------------------------------------

struct BlockCase {
    const char* name;
    std::string text;
    // ccAvg is an integer, so the expected averages are truncated sums divided by the function
    // count. All three complexity fields are 0 when no function is found.
    int functions, ccMin, ccMax, ccAvg, classes, structs;
};

std::ostream& operator<<(std::ostream& os, const BlockCase& c) {
    return os << c.name;
}

class CppBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(CppBlocks, counts) {
    const BlockCase& c = GetParam();
    // Block cases always run in C++ mode without lists.
    Result r(c.text);
    EXPECT_EQ(r->functions, c.functions);
    EXPECT_EQ(r->cc_min, c.ccMin);
    EXPECT_EQ(r->cc_max, c.ccMax);
    EXPECT_EQ(r->cc_avg, c.ccAvg);
    EXPECT_EQ(r->classes, c.classes);
    EXPECT_EQ(r->structs, c.structs);
}

// Each row holds the name and the text, then functions, ccMin, ccMax, ccAvg, classes and structs.
// In "min_max_and_average", f has one if (2), g has none (1) and h has two ifs (3), so min is 1,
// max is 3 and the average is 6/3 = 2. In "average_truncates", (2 + 1) / 2 gives 1.
const BlockCase kBlockCases[] = {
    {"no_functions_gives_zero_complexity", "int x;\n", 0, 0, 0, 0, 0, 0},
    {"function_without_decisions_is_1", "int f() { return 0; }\n", 1, 1, 1, 1, 0, 0},
    {"if_with_and_and_or_adds_3", "int f() { if (a && b || c) x(); }\n", 1, 4, 4, 4, 0, 0},
    {"for_with_and_adds_1", "int f() { for (i = 0; a && b; ) x(); }\n", 1, 2, 2, 2, 0, 0},
    {"while_with_or_adds_2", "int f() { while (a || b) x(); }\n", 1, 3, 3, 3, 0, 0},
    {"case_then_quote_is_no_decision", "int f() { switch (c) { case'a': break; } }\n", 1, 1, 1, 1,
     0, 0},
    {"case_then_space_is_a_decision", "int f() { switch (c) { case 'a': break; } }\n", 1, 2, 2, 2,
     0, 0},
    {"else_conditional_and_bare_and_add_nothing", "int f() { x = a && b ? 1 : 2; } else {}\n", 1, 1,
     1, 1, 0, 0},
    {"condition_scan_counts_triple_ampersand_twice", "int f() { if (a &&& b) x(); }\n", 1, 4, 4, 4,
     0, 0},
    {"condition_scan_reads_into_comments", "int f() { if (a /* && */) x(); }\n", 1, 3, 3, 3, 0, 0},
    {"if_without_space_before_paren", "int f() { if(a) x(); }\n", 1, 2, 2, 2, 0, 0},
    {"identifier_containing_if_is_no_decision", "int f() { xif (a) x(); elif (b) y(); }\n", 1, 1, 1,
     1, 0, 0},
    {"preprocessor_if_is_no_decision", "#if A\nint f() { return 0; }\n#endif\n", 1, 1, 1, 1, 0, 0},
    {"min_max_and_average", "int f() { if (a) {} }\nint g() { }\nint h() { if (a) {} if (b) {} }\n",
     3, 1, 3, 2, 0, 0},
    {"average_truncates", "int f() { if (a) {} }\nint g() { }\n", 2, 1, 2, 1, 0, 0},
    {"struct_directly_before_brace_sets_no_mark", "int x; struct{ int a; } s;\n", 0, 0, 0, 0, 0, 0},
    {"struct_space_brace_counts", "int x; struct { int a; } s;\n", 0, 0, 0, 0, 0, 1},
    {"struct_inside_function_makes_it_no_function", "int f() { struct { int a; } s; }\n", 0, 0, 0,
     0, 0, 1},
    {"keyword_at_first_byte_does_not_count", "struct { int a; } s;\n", 0, 0, 0, 0, 0, 0},
    {"flat_initializer_is_no_function", "int v[] = { 1, 2 };\n", 0, 0, 0, 0, 0, 0},
    {"nested_initializer_closes_as_function", "int m[2][2] = { {1, 2}, {3, 4} };\n", 1, 1, 1, 1, 0,
     0},
    {"inline_member_decisions_are_dropped",
     "\nclass A {\n  void f() { if (x) {} }\n};\nint g() { return 0; }\n", 1, 1, 1, 1, 1, 0},
    {"forward_declared_class_makes_next_block_a_class", "\nclass A;\nint f() { return 0; }\n", 0, 0,
     0, 0, 1, 0},
    {"using_directive_swallows_next_brace",
     "\nusing namespace std;\nint f() { return 0; }\nint g() { return 1; }\n", 1, 1, 1, 1, 0, 0},
    {"extern_c_brace_is_swallowed", "\nextern \"C\" {\nint f() { return 0; }\n}\n", 1, 1, 1, 1, 0,
     0},
    {"namespace_brace_is_swallowed", "\nnamespace n {\nint f() { if (a) {} }\n}\n", 1, 2, 2, 2, 0,
     0},
    {"interface_block_is_no_function", "\ninterface I : IUnknown {\n  void f();\n};\n", 0, 0, 0, 0,
     0, 0},
    {"class_keyword_in_body_makes_a_class", "int f() { class X *p; return 0; }\n", 0, 0, 0, 0, 1,
     0},
    {"class_with_base_list", "\nclass B : public A {\n};\n", 0, 0, 0, 0, 1, 0},
    {"struct_with_base_list_is_a_struct", "int a;\nstruct A : B\n{\n  int x;\n};\n", 0, 0, 0, 0, 0,
     1},
    {"colon_in_a_comment_keeps_the_struct_mark", "int a;\nstruct A /* x: */ : B {\n};\n", 0, 0, 0,
     0, 0, 1},
    {"comma_of_a_second_base_still_clears_the_struct_mark", "int a;\nstruct A : B, C {\n};\n", 1, 1,
     1, 1, 0, 0},
    {"case_with_a_name_is_a_decision",
     "int f() { switch (c) { case X: break; case Y:\n break; default: x(); } }\n", 1, 3, 3, 3, 0,
     0},
    {"label_in_a_function", "int f() {\nagain:\n  x();\n  goto again;\n}\n", 1, 1, 1, 1, 0, 0},
    {"unmatched_closing_brace_is_ignored", "}\nint f() { return 0; }\n", 1, 1, 1, 1, 0, 0},
    {"decisions_at_file_level_go_to_next_function",
     "#define X(a) if (a) b\nint f() { return 0; }\n", 1, 2, 2, 2, 0, 0},
    {"else_block_is_plain", "int f() {\n if (a) {} else { x(); }\n}\n", 1, 2, 2, 2, 0, 0},
    {"constructor_with_initializer_is_a_function", "A::A() : x(1) {}\n", 1, 1, 1, 1, 0, 0},
    {"bare_block_at_top_level_is_no_function", "{ x(); }\n", 0, 0, 0, 0, 0, 0},
    {"enum_body_is_no_function", "enum E { a, b };\n", 0, 0, 0, 0, 0, 0},
    {"brace_in_comment_is_ignored", "int f() { /* { */ return 0; }\n", 1, 1, 1, 1, 0, 0},
    {"brace_in_literal_is_ignored", "int f() { return '{'; }\n", 1, 1, 1, 1, 0, 0},
    {"brace_after_multiline_comment_close_is_ignored", "/* a\n*/ int f() {\n}\n", 0, 0, 0, 0, 0, 0},
    {"unclosed_function_at_end_is_not_counted", "int f() { if (a) {}\n", 0, 0, 0, 0, 0, 0},
    {"condition_without_parentheses_runs_to_the_end", "int f() { if a && b }\n", 1, 3, 3, 3, 0, 0},
    {"condition_ending_after_the_function", "int f() { if } && && (a) {}\n", 2, 1, 4, 2, 0, 0},
};

// The same naming rule as the line cases applies. All three tables use the prefix Rules, each
// under its own fixture.
INSTANTIATE_TEST_SUITE_P(Rules, CppBlocks, testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Function records -----------------------------------------------------------

struct RecordCase {
    const char* name;
    std::string text;
    const char* function; // name of the last function of the file
    // The expected counts of the record at the head of the function list, which is the last
    // function in the text.
    int lines, comments, blanks, effective, cc;
    int start; // 1-based header line, kept beside the exported record
};

std::ostream& operator<<(std::ostream& os, const RecordCase& c) {
    return os << c.name;
}

class CppRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(CppRecords, numbers) {
    const RecordCase& c = GetParam();
    // Asks for the function list only; the test checks the counts of its head record.
    Result r(c.text, false, true, false);
    // ASSERT rather than EXPECT, so a missing list ends the test before f is dereferenced.
    ASSERT_NE(r->func_list, nullptr);
    const mtrc_func* f = r->func_list;
    EXPECT_STREQ(f->name, c.function);
    EXPECT_EQ(f->lines, c.lines);
    EXPECT_EQ(f->comments, c.comments);
    EXPECT_EQ(f->blanks, c.blanks);
    EXPECT_EQ(f->effective, c.effective);
    EXPECT_EQ(f->cc, c.cc);
    EXPECT_EQ(tarnel::functionStartLine(f), c.start);
}

// The rows show that a record's line count leaves out the header line but keeps a brace that sits
// on a line of its own. "int f() {\n  return 0;\n}" gives 2, while the same body with the brace
// below the header gives 3.
const RecordCase kRecordCases[] = {
    {"one_line_function", "int f() { return 0; }\n", "f", 1, 0, 0, 1, 1, 1},
    {"brace_on_header_line", "int f() {\n  return 0;\n}\n", "f", 2, 0, 0, 1, 1, 1},
    {"brace_on_its_own_line_counts_its_line", "int f()\n{\n  return 0;\n}\n", "f", 3, 0, 0, 1, 1,
     1},
    {"comments_and_blanks_inside", "int f() {\n  // c\n\n  x();\n}\n", "f", 4, 1, 1, 1, 1, 1},
    {"code_before_closing_brace_counts", "int f() {\n  x(); }\n", "f", 1, 0, 0, 1, 1, 1},
    {"crlf_brace_on_its_own_line", "int f()\r\n{\r\n  return 0;\r\n}\r\n", "f", 3, 0, 0, 1, 1, 1},
    {"complexity_in_record", "int f() {\n  if (a || b) {}\n}\n", "f", 2, 0, 0, 1, 3, 1},
    {"block_that_is_no_function_keeps_zeros", "int f() { class X; }\n", "f", 0, 0, 0, 0, 0, 1},
    {"start_line_is_the_header_line", "// c\n\nint g() {}\nint f()\n{\n  x();\n}\n", "f", 3, 0, 0,
     1, 1, 4},
    {"start_line_of_a_brace_below_a_long_header", "\nint f(int a,\n      int b)\n\n{\n}\n", "f", 2,
     0, 0, 0, 1, 4},
};

INSTANTIATE_TEST_SUITE_P(Rules, CppRecords, testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For functions written a, b, c, walking the list from its head through next gives c, b, a, so the
// most recent function heads the list.
TEST(CppLists, functions_last_first_and_only_when_asked) {
    const std::string text = "int a() {}\nint b() {}\nint c() {}\n";
    Result with(text, false, true, false);
    std::vector<std::string> names;
    for (const mtrc_func* f = with->func_list; f != nullptr; f = f->next) {
        names.emplace_back(f->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    // Asking for functions alone leaves the class list null.
    EXPECT_EQ(with->class_list, nullptr);

    // Without lists the totals are still computed; only func_list stays null.
    Result without(text);
    EXPECT_EQ(without->functions, 3);
    EXPECT_EQ(without->cc_min, 1);
    EXPECT_EQ(without->func_list, nullptr);
}

TEST(CppLists, classes_last_first_and_only_when_asked) {
    const std::string text = "\nclass A {\n};\nclass B : public A {\n};\n";
    // Asks for classes only. B, written second, heads the list, A follows, and the list ends
    // there.
    Result with(text, false, false, true);
    ASSERT_NE(with->class_list, nullptr);
    EXPECT_STREQ(with->class_list->name, "B");
    ASSERT_NE(with->class_list->next, nullptr);
    EXPECT_STREQ(with->class_list->next->name, "A");
    EXPECT_EQ(with->class_list->next->next, nullptr);
    EXPECT_EQ(with->func_list, nullptr);

    Result without(text);
    EXPECT_EQ(without->classes, 2);
    EXPECT_EQ(without->class_list, nullptr);
}

// ---- Decisions taken over the written rules -------------------------------------

// Regression: one `if` gave a complexity of 1, like a function without decisions.
// A function closed with the bare count of decisions (or 1 when there were none).
TEST(CppRegression, complexity_was_not_decisions_plus_one) {
    // One if gives 2, because complexity is the number of decisions plus one.
    Result one("int f() { if (a) x(); }\n");
    EXPECT_EQ(one->cc_max, 2);
    // An if and a for make two decisions: 2 + 1 = 3.
    Result two("int f() { if (a) x(); for (;;) {} }\n");
    EXPECT_EQ(two->cc_max, 3);
    // With no decision the function still scores 1.
    Result none("int f() { x(); }\n");
    EXPECT_EQ(none->cc_max, 1);
}

// Regression: a stray quote swallowed every later line of a file with bare line feeds.
// Literals ended only before a carriage return, so an apostrophe in a comment-less line ran on.
TEST(CppRegression, literal_ran_past_the_line_feed) {
    // The apostrophe in "don't" sits on a line ended by a bare line feed. The expected counts show
    // that the literal it opens ends with that line, so the comment and the function on later
    // lines are still found.
    const std::string lf = "#error don't\n/* c */\nint f() { return 0; }\n";
    Result r(lf);
    EXPECT_EQ(r->lines, 3);
    EXPECT_EQ(r->comments, 1);
    EXPECT_EQ(r->effective, 2);
    EXPECT_EQ(r->functions, 1);

    // The same text with CRLF line ends must give identical counts, so neither kind of line end
    // lets a literal run on.
    std::string crlf = "#error don't\r\n/* c */\r\nint f() { return 0; }\r\n";
    Result c(crlf);
    EXPECT_EQ(c->lines, r->lines);
    EXPECT_EQ(c->comments, r->comments);
    EXPECT_EQ(c->blanks, r->blanks);
    EXPECT_EQ(c->effective, r->effective);
    EXPECT_EQ(c->functions, r->functions);
}

// Regression: a colon cleared the struct mark like ( ) , ; do, so every struct with a
// base list was counted as a function with an empty name and not as a struct.
TEST(CppRegression, struct_with_base_list_was_a_nameless_function) {
    // Nine lines holding a struct with a base list, a class with a base list and a constructor
    // with an initializer list. Both lists are requested.
    const std::string text = "int a;\nstruct A : B\n{\n  int x;\n};\nclass C : public A {\n};\n"
                             "A::A(int x) : m(x) {\n}\n";
    Result r(text, false, true, true);
    // The colon of a base list keeps the struct mark, so "struct A : B" counts as a struct and not
    // as a function.
    EXPECT_EQ(r->structs, 1);
    EXPECT_EQ(r->classes, 1);
    EXPECT_EQ(r->functions, 1);
    EXPECT_EQ(r->effective, 5);
    ASSERT_NE(r->func_list, nullptr);
    // The only function is the constructor, named with its qualifier, and C heads the class list.
    EXPECT_STREQ(r->func_list->name, "A::A");
    EXPECT_EQ(r->func_list->next, nullptr);
    ASSERT_NE(r->class_list, nullptr);
    EXPECT_STREQ(r->class_list->name, "C");
}

// Regression: a function whose header line held no code got -1 effective lines.
// The header line was taken off even when it had not been counted as effective.
TEST(CppRegression, negative_effective_lines_of_a_function) {
    // The header's first line holds "int f(int a" and the brace follows on the next line. The
    // record covers one line, and its effective count stays at 0 instead of going below zero.
    Result r("int f(int a\n) {\n}\n", false, true, false);
    ASSERT_NE(r->func_list, nullptr);
    EXPECT_EQ(r->func_list->lines, 1);
    EXPECT_EQ(r->func_list->effective, 0);

    // One statement in the body gives one effective line.
    Result body("int f(int a\n) {\n  x();\n}\n", false, true, false);
    ASSERT_NE(body->func_list, nullptr);
    EXPECT_EQ(body->func_list->effective, 1);

    // A function written on one line still counts that line as effective.
    Result oneLine("int f() { x(); }\n", false, true, false);
    EXPECT_EQ(oneLine->func_list->effective, 1);
}

// ---- Hostile sizes --------------------------------------------------------------

TEST(CppHostile, one_mebibyte_line) {
    // A string literal of 2^20 bytes fills one line. The if after it must still be found, giving
    // complexity 3 (one for the if, one for the &&, plus one), and the name f must come through
    // the long line intact.
    std::string text = "int f() { x = \"";
    text += std::string(1 << 20, 'a');
    text += "\"; if (a && b) {} }\n";
    Result r(text, false, true, true);
    EXPECT_EQ(r->lines, 1);
    EXPECT_EQ(r->functions, 1);
    EXPECT_EQ(r->cc_max, 3);
    ASSERT_NE(r->func_list, nullptr);
    EXPECT_STREQ(r->func_list->name, "f");
}

// 10000 opening braces sit on one line and 10000 closing braces on the next. Only the outermost
// pair makes the function; the inner blocks add no decision, so complexity is 1 and the record
// spans one line.
TEST(CppHostile, ten_thousand_nested_braces) {
    std::string text = "int f() ";
    text += std::string(10000, '{') + "\n" + std::string(10000, '}') + "\n";
    Result r(text, false, true, true);
    EXPECT_EQ(r->lines, 2);
    EXPECT_EQ(r->functions, 1);
    EXPECT_EQ(r->cc_max, 1);
    ASSERT_NE(r->func_list, nullptr);
    EXPECT_EQ(r->func_list->lines, 1);
}

TEST(CppHostile, unclosed_comment_and_literal_at_the_very_end) {
    // Each text stops in the middle of a construct: a lone slash, an open comment, a lone
    // apostrophe, a backslash inside a literal, and a keyword in the last bytes. Each must still
    // be counted as shown.
    Result comment("int x; /");
    EXPECT_EQ(comment->lines, 1);
    EXPECT_EQ(comment->effective, 1);
    Result open("int x; /*");
    EXPECT_EQ(open->comments, 1);
    Result quote("int x = '");
    EXPECT_EQ(quote->effective, 1);
    // A backslash escapes the byte after it, and here that byte would lie past the end.
    Result backslash("s = \"\\");
    EXPECT_EQ(backslash->effective, 1);
    Result keyword("x;if");
    EXPECT_EQ(keyword->effective, 1);
}

// The analysis reads no byte past the buffer, whatever the buffer ends with:
// each text is placed at the very end of a readable page, before a page that
// cannot be read, so a read of one byte too many ends the test at once in
// every build. The texts end in each state a rule can be in, across the
// 64-byte blocks' edges too.
TEST(CppHostile, reads_nothing_past_the_end_of_the_buffer) {
    // The page size comes from sysconf, so the layout follows the system's real pages.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Two adjacent pages are mapped. The second is made unreadable below, so any read past the
    // first page faults.
    void* mapped =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    ASSERT_EQ(::mprotect(bytes + page, page, PROT_NONE), 0);
    const std::vector<std::string> endings = {"x; // line comment\n",
                                              "x; // no line feed",
                                              "/* open",
                                              "a */",
                                              "*",
                                              "/",
                                              "x;\n",
                                              "if",
                                              "x; if",
                                              "x;\nif",
                                              "(for",
                                              " for",
                                              " whil",
                                              " while",
                                              " case",
                                              " clas",
                                              " struct",
                                              " inte",
                                              " namespace",
                                              " exte",
                                              "\"open",
                                              "'",
                                              "\"\\",
                                              "\"done\"",
                                              "int f()",
                                              "int f() {",
                                              "int f() { }",
                                              "class A {",
                                              "class A",
                                              "operator",
                                              "x &&",
                                              "x |",
                                              "\r",
                                              "{",
                                              "}",
                                              "\n\n",
                                              "if (a &&",
                                              "int f() { if (a) { x; } }\n"};
    for (const std::string& ending : endings) {
        // Lead lengths around 64 and 128 put the ending just before, on and just after a 64-byte
        // boundary.
        for (const std::size_t lead : {0, 1, 37, 60, 63, 64, 65, 100, 127, 128, 200}) {
            std::string text(lead, ' ');
            // Every ninth byte of the lead becomes a line feed or an 'x', depending on whether its
            // index is even or odd: k = 0 gives '\n', 9 gives 'x' and 18 gives '\n'.
            for (std::size_t k = 0; k < lead; k += 9) {
                text[k] = k % 2 ? 'x' : '\n';
            }
            text += ending;
            // The text must fit in the readable page for this placement to work.
            ASSERT_LE(text.size(), page);
            // Places the text so that its last byte is the last readable byte.
            unsigned char* start = bytes + page - text.size();
            std::copy(text.begin(), text.end(), start);
            // Each placement runs in both modes, once without lists and once with both lists, so
            // the list-building paths also read up to the end.
            for (const bool cMode : {false, true}) {
                for (const bool lists : {false, true}) {
                    mtrc_lines* r = tarnel::analyzeCpp(start, text.size(), cMode, lists, lists);
                    // Every text here is non-empty, and even an empty text counts one line, so at
                    // least 1 is expected. The real check is that the call returns at all.
                    EXPECT_GE(r->lines, 1) << ending;
                    mtrc_code_Release(r);
                }
            }
        }
    }
    ::munmap(mapped, 2 * page);
}

} // namespace
