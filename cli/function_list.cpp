#include "cli/function_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "cli/formats.h"
#include "run/core/escape.h"
#include "run/core/metrics.h"
#include "run/core/utf8.h"

namespace kestrum {

bool isPlainName(std::string_view name) {
    return words::all(name, words::printable);
}

std::size_t shownName(const FunctionRow& row, std::string& text) {
    text.clear();
    if (row.plainName || isPlainName(row.name))
        return row.name.size();
    text = escapeControls(row.name); // a copy as it is when nothing needs escaping
    return characterCount(text);
}

void ListExtents::add(const FunctionRow& row) {
    std::string text;
    nameCharacters = std::max(nameCharacters, shownName(row, text));
    const long long numbers[kColumns] = {
        0, row.line, 0, row.lines, row.effective, row.comments, row.blanks, row.cc};
    for (std::size_t c = 0; c < kColumns; ++c) {
        most[c] = std::max(most[c], numbers[c]);
        least[c] = std::min(least[c], numbers[c]);
    }
}

void ListExtents::add(const ListExtents& other) {
    nameCharacters = std::max(nameCharacters, other.nameCharacters);
    for (std::size_t c = 0; c < kColumns; ++c) {
        most[c] = std::max(most[c], other.most[c]);
        least[c] = std::min(least[c], other.least[c]);
    }
}

void orderFunctions(std::vector<FunctionRow>& rows, FunctionOrder order,
                    const std::vector<std::string>& paths, std::size_t top) {
    // The rows arrive in place order; a stable sort keeps it among equals.
    // When only the first few are kept (--top), they are picked instead,
    // with the place order deciding among equals: a large tree's rows are
    // gone through once rather than sorted whole.
    const auto by = [&rows, top](auto less) {
        if (top == 0 || top > rows.size() / 2) {
            std::stable_sort(rows.begin(), rows.end(), less);
            return;
        }
        std::vector<std::size_t> places(rows.size());
        std::iota(places.begin(), places.end(), std::size_t{0});
        const auto before = [&rows, &less](std::size_t a, std::size_t b) {
            if (less(rows[a], rows[b]))
                return true;
            return !less(rows[b], rows[a]) && a < b;
        };
        std::partial_sort(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(top),
                          places.end(), before);
        std::vector<FunctionRow> kept;
        kept.reserve(top);
        for (std::size_t k = 0; k < top; ++k)
            kept.push_back(rows[places[k]]);
        rows = std::move(kept);
    };
    switch (order) {
    case FunctionOrder::Place: break;
    case FunctionOrder::Complexity:
        by([](const FunctionRow& a, const FunctionRow& b) { return a.cc > b.cc; });
        break;
    case FunctionOrder::Lines:
        by([](const FunctionRow& a, const FunctionRow& b) { return a.lines > b.lines; });
        break;
    case FunctionOrder::Name:
        by([](const FunctionRow& a, const FunctionRow& b) { return a.name < b.name; });
        break;
    case FunctionOrder::File:
        by([&paths](const FunctionRow& a, const FunctionRow& b) {
            return a.file != b.file && paths[a.file] < paths[b.file];
        });
        break;
    }
    if (top != 0 && rows.size() > top) {
        rows.resize(top);
    }
}

namespace {

constexpr std::size_t kColumns = ListExtents::kColumns;
constexpr std::array<const char*, kColumns> kHeadings = {"file",      "line",    "name",  "lines",
                                                         "effective", "comment", "blank", "cc"};

// A field of a row's file made once for all the rows of that file, which
// come together in the run's order (and are made again where a sorted list
// moves from file to file).
class FileField {
public:
    template <typename Make> const std::string& of(std::size_t file, Make make) {
        if (file != file_) {
            text_.clear();
            make(text_);
            file_ = file;
        }
        return text_;
    }

private:
    std::size_t file_ = static_cast<std::size_t>(-1);
    std::string text_;
};

bool numeric(std::size_t column) {
    return column != 0 && column != 2;
}

// Runs a writer into one string.
template <typename Write>
std::string whole(Write write, const FunctionRows& rows, const std::vector<std::string>& paths) {
    std::string text;
    write(rows, paths, [&text](std::string_view piece) { text += piece; });
    return text;
}

} // namespace

namespace {

// A path or name wider than this sticks out of its column on its own line
// instead of widening the column for every line: one generated name of a
// thousand characters would otherwise pad a large tree's list to gigabytes.
constexpr std::size_t kMaxTextWidth = 80;

std::size_t digits(long long value) {
    std::size_t n = value < 0 ? 2 : 1;
    for (unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                          : static_cast<unsigned long long>(value);
         v >= 10; v /= 10)
        ++n;
    return n;
}

// The decimal digits of v, written to end backwards two at a time; returns
// where they begin.
char* writeDigitsBefore(char* end, unsigned long long v) {
    static constexpr auto kPairs = [] {
        std::array<char, 200> pairs{};
        for (int k = 0; k < 100; ++k) {
            pairs[2 * k] = static_cast<char>('0' + k / 10);
            pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
        }
        return pairs;
    }();
    while (v >= 100) {
        const unsigned long long rest = v % 100;
        v /= 100;
        end -= 2;
        std::memcpy(end, &kPairs[2 * rest], 2);
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, &kPairs[2 * v], 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

} // namespace

void writeFunctionListText(const FunctionRows& rows, const std::vector<std::string>& paths,
                           const TextSink& sink) {
    // Paths shown for people, escaped once per file that has a row.
    struct Shown {
        std::string text;
        std::size_t characters = 0;
        bool made = false;
    };
    std::vector<Shown> shownPaths(paths.size());
    const auto pathOf = [&](std::size_t file) -> const Shown& {
        Shown& shown = shownPaths[file];
        if (!shown.made) {
            shown.text = escapeControls(paths[file]);
            shown.characters = characterCount(shown.text);
            shown.made = true;
        }
        return shown;
    };
    // First pass: the width of every column, headings included: from the
    // extents where the rows came with them, else row by row.
    std::array<std::size_t, kColumns> width{};
    for (std::size_t c = 0; c < kColumns; ++c)
        width[c] = std::string_view(kHeadings[c]).size();
    ListExtents extents;
    if (rows.extents()) {
        extents = *rows.extents();
        for (std::size_t file = 0; file < rows.files(); ++file)
            if (rows.fileHasRows(file))
                width[0] = std::max(width[0], std::min(pathOf(file).characters, kMaxTextWidth));
    } else {
        std::size_t lastFile = static_cast<std::size_t>(-1);
        rows.forEach([&](const FunctionRow& row, std::size_t file) {
            extents.add(row);
            if (file != lastFile) {
                width[0] = std::max(width[0], std::min(pathOf(file).characters, kMaxTextWidth));
                lastFile = file;
            }
        });
    }
    width[2] = std::max(width[2], std::min(extents.nameCharacters, kMaxTextWidth));
    for (std::size_t c = 0; c < kColumns; ++c)
        if (numeric(c))
            width[c] = std::max({width[c], digits(extents.most[c]), digits(extents.least[c])});

    // Second pass: the lines, written straight into a buffer that goes to the
    // sink when the next line might not fit. The name column ends a line short
    // of blanks when nothing follows it but numbers, which are padded on the left.
    std::size_t numbersWidth = 2 * (kColumns - 1) + 1; // separators and line feed
    for (std::size_t c = 0; c < kColumns; ++c)
        if (numeric(c))
            numbersWidth += width[c];
    std::string buffer;
    std::size_t used = 0;
    // Blanks are written sixteen at a time: every line has that much room
    // after it.
    constexpr std::size_t kSlack = 16;
    const auto room = [&](std::size_t line) -> char* {
        line += kSlack;
        if (used + line > buffer.size()) {
            if (used > 0) {
                sink(std::string_view(buffer.data(), used));
                used = 0;
            }
            if (line > buffer.size())
                buffer.resize(std::max(line, PieceWriter::kPiece));
        }
        return buffer.data() + used;
    };
    const auto blanks = [](char* p, std::size_t count) {
        if (count <= kSlack) {
            std::memcpy(p, "                ", kSlack);
        } else {
            std::memset(p, ' ', count);
        }
        return p + count;
    };
    const auto text = [&blanks](char* p, std::string_view shown, std::size_t characters,
                                std::size_t columnWidth) {
        std::memcpy(p, shown.data(), shown.size());
        p += shown.size();
        return blanks(p, characters < columnWidth ? columnWidth - characters : 0);
    };
    const auto number = [&blanks](char* p, long long value, std::size_t columnWidth) {
        // The usual case, a count in a column of at most fourteen: sixteen
        // blanks at once, then the digits from the column's right edge back
        // (the width holds every number of the column).
        if (value >= 0 && columnWidth <= kSlack - 2) {
            std::memcpy(p, "                ", kSlack);
            char* const end = p + 2 + columnWidth;
            writeDigitsBefore(end, static_cast<unsigned long long>(value));
            return end;
        }
        char digitsOf[24];
        const char* const end = std::to_chars(digitsOf, digitsOf + sizeof digitsOf, value).ptr;
        const auto n = static_cast<std::size_t>(end - digitsOf);
        p = blanks(p, 2 + (n < columnWidth ? columnWidth - n : 0));
        std::memcpy(p, digitsOf, n);
        return p + n;
    };
    const auto finishLine = [&](char* start, char* p) {
        while (p > start && p[-1] == ' ')
            --p;
        *p++ = '\n';
        used = static_cast<std::size_t>(p - buffer.data());
    };
    {
        std::size_t line = numbersWidth + width[0] + width[2] + 2;
        char* start = room(line);
        char* p = start;
        for (std::size_t c = 0; c < kColumns; ++c) {
            std::string heading = kHeadings[c];
            for (char& ch : heading)
                ch = static_cast<char>(ch - 'a' + 'A');
            if (c > 0) {
                *p++ = ' ';
                *p++ = ' ';
            }
            if (numeric(c) && heading.size() < width[c]) {
                std::memset(p, ' ', width[c] - heading.size());
                p += width[c] - heading.size();
            }
            std::memcpy(p, heading.data(), heading.size());
            p += heading.size();
            if (!numeric(c) && heading.size() < width[c]) {
                std::memset(p, ' ', width[c] - heading.size());
                p += width[c] - heading.size();
            }
        }
        finishLine(start, p);
    }
    std::string escaped; // a name that is not plain, as shown
    rows.forEach([&](const FunctionRow& row, std::size_t file) {
        const Shown& path = pathOf(file);
        std::string_view name = row.name;
        const std::size_t nameCharacters = shownName(row, escaped);
        if (!escaped.empty())
            name = escaped;
        const std::size_t line =
            path.text.size() + width[0] + name.size() + width[2] + numbersWidth;
        char* start = room(line);
        char* p = text(start, path.text, path.characters, width[0]);
        p = number(p, row.line, width[1]);
        *p++ = ' ';
        *p++ = ' ';
        p = text(p, name, nameCharacters, width[2]);
        p = number(p, row.lines, width[3]);
        p = number(p, row.effective, width[4]);
        p = number(p, row.comments, width[5]);
        p = number(p, row.blanks, width[6]);
        p = number(p, row.cc, width[7]);
        finishLine(start, p);
    });
    if (used > 0)
        sink(std::string_view(buffer.data(), used));
}

void writeFunctionListCsv(const FunctionRows& rows, const std::vector<std::string>& paths,
                          const TextSink& sink) {
    PieceWriter writer(sink);
    std::string& out = writer.out;
    for (std::size_t c = 0; c < kColumns; ++c) {
        out += c == 0 ? "" : ",";
        out += kHeadings[c];
    }
    out += "\r\n";
    FileField path;
    rows.forEach([&](const FunctionRow& row, std::size_t file) {
        out += path.of(file, [&](std::string& field) { appendCsvField(field, paths[file]); });
        out += ',';
        appendDecimal(out, row.line);
        out += ',';
        appendCsvField(out, row.name);
        for (const int value : {row.lines, row.effective, row.comments, row.blanks, row.cc}) {
            out += ',';
            appendDecimal(out, value);
        }
        out += "\r\n";
        writer.lineDone();
    });
    writer.finish();
}

void writeFunctionListJson(const FunctionRows& rows, const std::vector<std::string>& paths,
                           const TextSink& sink) {
    PieceWriter writer(sink);
    std::string& out = writer.out;
    out = "{\"functions\": [";
    bool first = true;
    FileField path;
    rows.forEach([&](const FunctionRow& row, std::size_t file) {
        out += first ? "\n  {" : ",\n  {";
        first = false;
        out += path.of(
            file, [&](std::string& field) { appendJsonNameField(field, "file", paths[file]); });
        out += ", \"line\": ";
        appendDecimal(out, row.line);
        out += ", ";
        appendJsonNameField(out, "name", row.name);
        const std::pair<const char*, int> numbers[] = {{", \"lines\": ", row.lines},
                                                       {", \"effective\": ", row.effective},
                                                       {", \"comment\": ", row.comments},
                                                       {", \"blank\": ", row.blanks},
                                                       {", \"cc\": ", row.cc}};
        for (const auto& [key, value] : numbers) {
            out += key;
            appendDecimal(out, value);
        }
        out += '}';
        writer.lineDone();
    });
    out += first ? "]}\n" : "\n]}\n";
    writer.finish();
}

std::string functionListText(const FunctionRows& rows, const std::vector<std::string>& paths) {
    return whole(writeFunctionListText, rows, paths);
}

std::string functionListCsv(const FunctionRows& rows, const std::vector<std::string>& paths) {
    return whole(writeFunctionListCsv, rows, paths);
}

std::string functionListJson(const FunctionRows& rows, const std::vector<std::string>& paths) {
    return whole(writeFunctionListJson, rows, paths);
}

} // namespace kestrum
