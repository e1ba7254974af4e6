// The function list: order, cut, and the three forms, on a small set of rows.
#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/formats.h"
#include "cli/function_list.h"
#include "run/core/escape.h"
#include "run/core/utf8.h"

namespace kestrum {
namespace {

const std::vector<std::string> kPaths = {"src/b.c", "src/a.c"};

std::vector<FunctionRow> rows() {
    // In place order: file 0 top to bottom, then file 1.
    return {
        {0, 3, "main", 10, 8, 1, 1, 4},
        {0, 20, "helper", 40, 30, 5, 5, 9},
        {1, 1, "alpha", 5, 4, 0, 1, 9},
        {1, 9, "beta", 40, 35, 2, 3, 2},
    };
}

std::vector<std::string> names(const std::vector<FunctionRow>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) {
        out.emplace_back(r.name);
    }
    return out;
}

struct OrderCase {
    const char* name;
    FunctionOrder order;
    std::size_t top;
    std::vector<std::string> expected;
};

class FunctionOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(FunctionOrderTest, sorts_and_cuts) {
    auto list = rows();
    orderFunctions(list, GetParam().order, kPaths, GetParam().top);
    EXPECT_EQ(names(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, FunctionOrderTest,
    testing::Values(
        OrderCase{"place", FunctionOrder::Place, 0, {"main", "helper", "alpha", "beta"}},
        // Ties keep the place order: helper (file 0) before alpha (file 1).
        OrderCase{"complexity", FunctionOrder::Complexity, 0, {"helper", "alpha", "main", "beta"}},
        OrderCase{"lines_top_3", FunctionOrder::Lines, 3, {"helper", "beta", "main"}},
        OrderCase{"name", FunctionOrder::Name, 0, {"alpha", "beta", "helper", "main"}},
        OrderCase{"file_then_line", FunctionOrder::File, 0, {"alpha", "beta", "main", "helper"}},
        OrderCase{
            "top_beyond_the_rows", FunctionOrder::Place, 10, {"main", "helper", "alpha", "beta"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a cut well below the number of rows, the first rows are picked rather
// than all sorted: they must be exactly what a whole stable sort puts first,
// among many equal keys too.
TEST(FunctionOrder, a_short_cut_keeps_what_a_whole_sort_puts_first) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i)
        names.push_back(std::string("f").append(std::to_string((i * 37) % 11)));
    std::vector<FunctionRow> many;
    for (int i = 0; i < 500; ++i)
        many.push_back({static_cast<std::uint32_t>(i % 2), i + 1, names[i], (i * 7) % 5 + 1, 1, 0,
                        0, (i * 13) % 4 + 1});
    for (FunctionOrder order : {FunctionOrder::Place, FunctionOrder::Complexity,
                                FunctionOrder::Lines, FunctionOrder::Name, FunctionOrder::File}) {
        for (std::size_t top : {1u, 7u, 100u, 249u}) {
            auto whole = many;
            orderFunctions(whole, order, kPaths, 0);
            whole.resize(top);
            auto cut = many;
            orderFunctions(cut, order, kPaths, top);
            ASSERT_EQ(cut.size(), top);
            for (std::size_t k = 0; k < top; ++k)
                EXPECT_EQ(cut[k].line, whole[k].line)
                    << static_cast<int>(order) << " top " << top << " row " << k;
        }
    }
}

TEST(FunctionList, text_aligns_columns_and_escapes_names) {
    std::vector<FunctionRow> list = {{0, 3, "main", 10, 8, 1, 1, 4},
                                     {1, 120, "op\x1b[2J", 5, 4, 0, 1, 12}};
    const std::vector<std::string> paths = {"caf\xC3\xA9.c", "b.c"};
    EXPECT_EQ(functionListText(list, paths),
              "FILE    LINE  NAME       LINES  EFFECTIVE  COMMENT  BLANK  CC\n"
              "caf\xC3\xA9.c     3  main          10          8        1      1   4\n"
              "b.c      120  op\\x1b[2J      5          4        0      1  12\n");
}

// A name is plain when every byte is printable ASCII; rows that say so skip
// the writer's own look at the bytes, and write exactly as rows that do not.
TEST(FunctionList, plain_names_write_as_names_looked_at) {
    struct Case {
        std::string_view name;
        bool plain;
    };
    const Case cases[] = {{"main", true},
                          {"A::operator<<=", true},
                          {"", true},
                          {"~T", true},
                          {"caf\xC3\xA9", false},
                          {"tab\there", false},
                          {"del\x7f", false},
                          {std::string_view("nul\0", 4), false}};
    std::vector<FunctionRow> told, untold;
    for (const Case& c : cases) {
        EXPECT_EQ(isPlainName(c.name), c.plain) << c.name;
        FunctionRow row{0, 1, c.name, 2, 2, 0, 0, 1};
        untold.push_back(row);
        row.plainName = isPlainName(c.name);
        told.push_back(row);
    }
    const std::vector<std::string> paths = {"a.c"};
    EXPECT_EQ(functionListText(told, paths), functionListText(untold, paths));
    // Bytes at the edges of the plain range, at every place of names that
    // fill whole and part words, against a look at each byte.
    for (std::size_t length = 1; length <= 17; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const int value : {0x00, 0x1f, 0x20, 0x21, 0x61, 0x7e, 0x7f, 0x80, 0xc2, 0xff}) {
                std::string name(length, 'a');
                name[at] = static_cast<char>(value);
                EXPECT_EQ(isPlainName(name), value >= 0x20 && value <= 0x7e)
                    << "byte " << value << " at " << at << " of " << length;
            }
        }
    }
}

// Counts are written from the column's right edge; a negative one (which
// the analyzer never gives, but a row may hold) takes the slower way and
// lines up the same.
TEST(FunctionList, text_right_aligns_counts_of_every_size_and_sign) {
    std::vector<FunctionRow> list = {{0, 7, "f", 1234567, 0, 0, 0, -3},
                                     {0, 1234567890, "g", -1, 5, 0, 0, 12}};
    EXPECT_EQ(functionListText(list, {"a.c"}),
              "FILE        LINE  NAME    LINES  EFFECTIVE  COMMENT  BLANK  CC\n"
              "a.c            7  f     1234567          0        0      0  -3\n"
              "a.c   1234567890  g          -1          5        0      0  12\n");
}

// A generated name of a thousand characters made every line of a large list
// a thousand characters wide: it now sticks out on its own line only.
TEST(FunctionList, text_columns_do_not_grow_past_eighty_characters) {
    const std::string huge(1000, 'x');
    std::vector<FunctionRow> list = {{0, 1, "f", 1, 1, 0, 0, 1}, {0, 2, huge, 2, 2, 0, 0, 3}};
    const std::string text = functionListText(list, {"a.c"});
    const std::string pad(80 - 1, ' ');
    EXPECT_EQ(text, "FILE  LINE  NAME" + std::string(80 - 4, ' ') +
                        "  LINES  EFFECTIVE  COMMENT  BLANK  CC\n"
                        "a.c      1  f" +
                        pad +
                        "      1          1        0      0   1\n"
                        "a.c      2  " +
                        huge + "      2          2        0      0   3\n");
}

// Most texts go into JSON as they stand, eight bytes at a time; a byte that
// needs more, wherever it stands in a word or in the last few bytes, takes
// the text the long way.
TEST(JsonText, escapes_what_needs_it_wherever_it_stands) {
    const struct {
        std::string text, string, nameField;
    } cases[] = {
        {"", "\"\"", "\"k\": \"\""},
        {"src/main.c", "\"src/main.c\"", "\"k\": \"src/main.c\""},
        {"12345678", "\"12345678\"", "\"k\": \"12345678\""},
        {"abcdefgh\"", "\"abcdefgh\\\"\"", "\"k\": \"abcdefgh\\\"\""},
        {"abcdefghij\\k", "\"abcdefghij\\\\k\"", "\"k\": \"abcdefghij\\\\k\""},
        {"a\x01", "\"a\\u0001\"", "\"k\": \"a\\u0001\""},
        {"abcdefg\x1f", "\"abcdefg\\u001f\"", "\"k\": \"abcdefg\\u001f\""},
        {"~\x7f", "\"~\x7f\"", "\"k\": \"~\x7f\""},
        {"caf\xc3\xa9 !", "\"caf\xc3\xa9 !\"", "\"k\": \"caf\xc3\xa9 !\""},
        {"abcdefgh\xff", "\"abcdefgh\\u00ff\"",
         "\"k\": \"abcdefgh\xef\xbf\xbd\", \"k_bytes\": \"YWJjZGVmZ2j/\""},
    };
    for (const auto& c : cases) {
        std::string string, nameField;
        appendJsonString(string, c.text);
        appendJsonNameField(nameField, "k", c.text);
        EXPECT_EQ(string, c.string) << c.text;
        EXPECT_EQ(nameField, c.nameField) << c.text;
    }
}

TEST(FunctionList, csv_and_json_keep_exact_bytes) {
    std::vector<FunctionRow> list = {{0, 7, "operator,\"x\"", 2, 1, 0, 0, 1}};
    const std::vector<std::string> paths = {"dir/caf\xE9.c"};
    EXPECT_EQ(functionListCsv(list, paths), "file,line,name,lines,effective,comment,blank,cc\r\n"
                                            "dir/caf\xE9.c,7,\"operator,\"\"x\"\"\",2,1,0,0,1\r\n");
    EXPECT_EQ(functionListJson(list, paths),
              "{\"functions\": [\n"
              "  {\"file\": \"dir/caf\xEF\xBF\xBD.c\", \"file_bytes\": \"ZGlyL2NhZukuYw==\", "
              "\"line\": 7, \"name\": \"operator,\\\"x\\\"\", \"lines\": 2, \"effective\": 1, "
              "\"comment\": 0, \"blank\": 0, \"cc\": 1}\n"
              "]}\n");
    EXPECT_EQ(functionListJson({}, paths), "{\"functions\": []}\n");
}

// The rows of a run, written where each file holds them, read the same as
// one array of the same rows naming their files: files without rows, names
// to escape and widths set by a late file included.
TEST(FunctionList, rows_held_by_their_files_write_as_one_array) {
    const std::vector<FunctionRow> first = {{0, 3, "main", 10, 8, 1, 1, 4},
                                            {0, 20, "op\x1b[2J", 400, 300, 5, 5, 19}};
    const std::vector<FunctionRow> third = {{0, 1, "alpha", 5, 4, 0, 1, 9}};
    const std::vector<FunctionRow> fourth = {{0, 12345, "b\xE9ta", 1, 1, 0, 0, 1},
                                             {0, 12350, "gamma", 2, 1, 1, 0, 2}};
    const std::vector<std::string> paths = {"src/a.c", "", "caf\xC3\xA9.c",
                                            "a/much/longer/path/b.c"};
    std::vector<FunctionRow> joined;
    const std::vector<const std::vector<FunctionRow>*> files = {&first, nullptr, &third, &fourth};
    std::vector<std::span<const FunctionRow>> byFile;
    for (std::size_t file = 0; file < files.size(); ++file) {
        byFile.emplace_back();
        if (!files[file])
            continue;
        byFile.back() = *files[file];
        for (FunctionRow row : *files[file]) {
            row.file = file;
            joined.push_back(row);
        }
    }
    const FunctionRows held = FunctionRows::byFile(byFile);
    EXPECT_EQ(held.size(), joined.size());
    EXPECT_EQ(functionListText(held, paths), functionListText(joined, paths));
    // With each file's extents made beside its rows and added together, as
    // the run makes them, the columns come out the same without a pass over
    // the rows.
    ListExtents extents;
    for (std::size_t file = 0; file < files.size(); ++file) {
        ListExtents ofFile;
        for (const FunctionRow& row : byFile[file])
            ofFile.add(row);
        extents.add(ofFile);
    }
    EXPECT_EQ(functionListText(FunctionRows::byFile(byFile, extents), paths),
              functionListText(joined, paths));
    EXPECT_EQ(functionListCsv(held, paths), functionListCsv(joined, paths));
    EXPECT_EQ(functionListJson(held, paths), functionListJson(joined, paths));
    const FunctionRows none = FunctionRows::byFile({{}, {}});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(functionListJson(none, paths), "{\"functions\": []}\n");
    EXPECT_EQ(functionListText(none, paths), functionListText(std::vector<FunctionRow>{}, paths));
}

// A long list is handed over in pieces: each ends with a whole row, and the
// columns keep the widths of the whole list across the pieces (every line is
// as long as the heading, since the last column is aligned on the right).
// The parts are made on one thread or several, of any size, and come out in
// order, the same text whichever way.
TEST(FunctionList, long_lists_come_in_whole_line_pieces_with_the_same_columns) {
    std::vector<std::string> names;
    for (int i = 0; i < 40000; ++i)
        names.push_back("function_" + std::to_string(i % 7 == 0 ? i * 1000 : i));
    std::vector<FunctionRow> list;
    for (int i = 0; i < 40000; ++i)
        list.push_back(
            {static_cast<std::uint32_t>(i % 2), i + 1, names[i], i % 50 + 1, 1, 0, 0, i % 13 + 1});
    const std::vector<std::string> paths = {"src/long_file_name.c", "b.c"};
    const struct {
        int threads;
        std::size_t partRows;
    } ways[] = {{1, kListPartRows}, {2, kListPartRows}, {3, 1000}, {2, 7}, {8, 1}};
    for (auto write : {writeFunctionListText, writeFunctionListCsv, writeFunctionListJson}) {
        std::string first;
        for (const auto& way : ways) {
            std::vector<std::string> pieces;
            write(
                list, paths, [&pieces](std::string_view piece) { pieces.emplace_back(piece); },
                way.threads, way.partRows);
            ASSERT_GE(pieces.size(), 2u);
            std::string joined;
            for (const std::string& piece : pieces) {
                // JSON pieces end after an object, before the comma of the next.
                EXPECT_TRUE(piece.back() == '\n' ||
                            (write == writeFunctionListJson && piece.back() == '}'));
                joined += piece;
            }
            if (first.empty())
                first = joined;
            EXPECT_EQ(joined, first) << way.threads << " threads, parts of " << way.partRows;
        }
        if (write == writeFunctionListText) {
            const std::size_t width = first.find('\n');
            std::size_t lines = 0;
            for (std::size_t at = 0; at < first.size(); ++lines) {
                const std::size_t end = first.find('\n', at);
                ASSERT_EQ(end - at, width) << "line " << lines;
                at = end + 1;
            }
            EXPECT_EQ(lines, list.size() + 1);
        } else {
            EXPECT_EQ(first, write == writeFunctionListCsv ? functionListCsv(list, paths)
                                                           : functionListJson(list, paths));
        }
    }
}

// Rows that come file by file are cut into parts at files' ends, and each row
// still names its own file, whichever part it is in and on whichever thread.
TEST(FunctionList, rows_by_file_keep_their_files_in_every_part) {
    std::vector<std::vector<FunctionRow>> files(50);
    // File f's functions are named g<f>_<k>. (Built by appending: GCC 12's
    // optimiser warns, wrongly, of a literal added to a temporary string.)
    const auto tag = [](std::size_t f) {
        std::string text = "g";
        text += std::to_string(f);
        return text;
    };
    std::vector<std::string> paths;
    std::vector<std::string> names;
    names.reserve(50 * 60); // the rows view the names: they must not move
    for (std::size_t f = 0; f < files.size(); ++f) {
        paths.push_back(std::string("dir/f").append(std::to_string(f)).append(".c"));
        for (std::size_t k = 0; k < f % 7 * 10; ++k) {
            names.push_back(tag(f).append("_").append(std::to_string(k)));
            files[f].push_back({0, static_cast<int>(k + 1), names.back(), 1, 1, 0, 0, 1});
        }
    }
    std::vector<std::span<const FunctionRow>> spans(files.begin(), files.end());
    const FunctionRows rows = FunctionRows::byFile(spans);
    for (const std::size_t size : {std::size_t{1}, std::size_t{25}, std::size_t{100000}}) {
        std::size_t count = 0;
        for (const FunctionRows& part : rows.parts(size))
            part.forEach([&](const FunctionRow& row, std::size_t file) {
                EXPECT_EQ(row.name.substr(0, row.name.find('_')), tag(file));
                ++count;
            });
        EXPECT_EQ(count, rows.size()) << size;
    }
    std::string one, four;
    writeFunctionListCsv(
        rows, paths, [&one](std::string_view p) { one += p; }, 1, 25);
    writeFunctionListCsv(
        rows, paths, [&four](std::string_view p) { four += p; }, 4, 25);
    EXPECT_EQ(one, four);
    EXPECT_NE(one.find("dir/f48.c,40,g48_39,"), std::string::npos);
}

// A sink that fails stops the threads that make the parts, and its failure
// is what the caller sees; nothing is handed over after it.
TEST(FunctionList, a_failing_sink_stops_the_parts_and_its_failure_comes_through) {
    std::vector<FunctionRow> list(5000, FunctionRow{0, 1, "f", 1, 1, 0, 0, 1});
    const std::vector<std::string> paths = {"a.c"};
    for (const int threads : {1, 2, 4}) {
        int pieces = 0;
        const auto failing = [&pieces](std::string_view) {
            if (++pieces == 3)
                throw std::runtime_error("disk full");
        };
        EXPECT_THROW(writeFunctionListText(list, paths, failing, threads, 100), std::runtime_error);
        EXPECT_EQ(pieces, 3) << threads;
    }
}

TEST(Formats, base64_and_escapes) {
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64("\xFF\xE9"), "/+k=");
    EXPECT_EQ(escapeControls("a\x1b[2Jb\x7f\t"), "a\\x1b[2Jb\\x7f\\x09");
    EXPECT_EQ(characterCount("caf\xC3\xA9"), 4u);
    EXPECT_EQ(characterCount("caf\xE9"), 4u);
}

} // namespace
} // namespace kestrum
