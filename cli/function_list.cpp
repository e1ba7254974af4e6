#include "cli/function_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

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
    write(
        rows, paths, [&text](std::string_view piece) { text += piece; }, 1, kListPartRows);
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

std::vector<FunctionRows> FunctionRows::parts(std::size_t rows) const {
    rows = std::max<std::size_t>(rows, 1);
    std::vector<FunctionRows> parts;
    if (!byFile_) {
        for (std::size_t at = 0; at < rows_.size(); at += rows) {
            FunctionRows part;
            part.rows_ = rows_.subspan(at, std::min(rows, rows_.size() - at));
            parts.push_back(std::move(part));
        }
        if (parts.empty())
            parts.emplace_back();
        return parts;
    }
    std::size_t first = 0, count = 0;
    const auto cut = [&](std::size_t end) {
        FunctionRows part;
        part.byFile_ = true;
        part.firstFile_ = firstFile_ + first;
        part.files_.assign(files_.begin() + static_cast<std::ptrdiff_t>(first),
                           files_.begin() + static_cast<std::ptrdiff_t>(end));
        parts.push_back(std::move(part));
        first = end;
        count = 0;
    };
    for (std::size_t file = 0; file < files_.size(); ++file) {
        count += files_[file].size();
        if (count >= rows)
            cut(file + 1);
    }
    if (count > 0)
        cut(files_.size());
    if (parts.empty())
        parts.emplace_back();
    return parts;
}

namespace {

// Makes the text of each part with `make(part, index, room)`, which writes it
// at the start of `room` and returns its length, and hands the texts to the
// sink in the parts' order. With more than one thread, this thread hands the
// texts over and makes parts while the next to go is not ready; the others
// only make parts. A part is made only when the one `ahead` places before it
// has gone, into that one's room: the memory stays that of `ahead` parts, and
// each room is used again. The first failure (the sink's, or a part's) stops
// every thread and is thrown here.
template <typename Make>
void writeParts(const std::vector<FunctionRows>& parts, int threads, Make make,
                const TextSink& sink) {
    if (threads <= 1 || parts.size() < 2) {
        std::string room;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const std::size_t length = make(parts[k], k, room);
            sink(std::string_view(room.data(), length));
        }
        return;
    }
    const std::size_t helpers = std::min(static_cast<std::size_t>(threads) - 1, parts.size() - 1);
    const std::size_t ahead = 2 * (helpers + 1);
    struct Room {
        std::string text; // the part's text is its first `length` bytes
        std::size_t length = 0;
        bool ready = false;
    };
    std::vector<Room> rooms(ahead);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t taken = 0;   // the parts given out to be made
    std::size_t written = 0; // the parts handed to the sink
    bool stop = false;
    std::exception_ptr failure;

    // Makes part k (given out under the lock); false when the run stops.
    const auto makePart = [&](std::unique_lock<std::mutex>& lock, std::size_t k) {
        Room& room = rooms[k % ahead];
        lock.unlock();
        try {
            room.length = make(parts[k], k, room.text);
        } catch (...) {
            lock.lock();
            if (!failure)
                failure = std::current_exception();
            stop = true;
            changed.notify_all();
            return false;
        }
        lock.lock();
        room.ready = true;
        changed.notify_all();
        return true;
    };
    const auto canTake = [&] { return taken < parts.size() && taken < written + ahead; };
    const auto help = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || taken >= parts.size() || canTake(); });
            if (stop || taken >= parts.size())
                return;
            if (!makePart(lock, taken++))
                return;
        }
    };

    std::vector<std::thread> started;
    const auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : started)
            t.join();
    };
    try {
        for (std::size_t h = 0; h < helpers; ++h) {
            try {
                started.emplace_back(help);
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones running do the work
            }
        }
        std::unique_lock lock(mutex);
        while (written < parts.size() && !stop) {
            Room& next = rooms[written % ahead];
            if (next.ready) {
                lock.unlock();
                sink(std::string_view(next.text.data(), next.length));
                lock.lock();
                next.ready = false;
                ++written;
                changed.notify_all();
            } else if (canTake()) {
                makePart(lock, taken++);
            } else {
                changed.wait(lock, [&] { return next.ready || stop || canTake(); });
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void writeFunctionListText(const FunctionRows& rows, const std::vector<std::string>& paths,
                           const TextSink& sink, int threads, std::size_t partRows) {
    // Paths shown for people, escaped once per file that has a row (all of
    // them made here, before the parts are made, which only read them).
    struct Shown {
        std::string text;
        std::size_t characters = 0;
        bool made = false;
    };
    std::vector<Shown> shownPaths(paths.size());
    const auto makePath = [&](std::size_t file) {
        Shown& shown = shownPaths[file];
        if (!shown.made) {
            shown.text = escapeControls(paths[file]);
            shown.characters = characterCount(shown.text);
            shown.made = true;
        }
        return shown.characters;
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
                width[0] = std::max(width[0], std::min(makePath(file), kMaxTextWidth));
    } else {
        std::size_t lastFile = static_cast<std::size_t>(-1);
        rows.forEach([&](const FunctionRow& row, std::size_t file) {
            extents.add(row);
            if (file != lastFile) {
                width[0] = std::max(width[0], std::min(makePath(file), kMaxTextWidth));
                lastFile = file;
            }
        });
    }
    width[2] = std::max(width[2], std::min(extents.nameCharacters, kMaxTextWidth));
    for (std::size_t c = 0; c < kColumns; ++c)
        if (numeric(c))
            width[c] = std::max({width[c], digits(extents.most[c]), digits(extents.least[c])});

    // Second pass: the lines, written straight into the part's text, which
    // is made long enough for the next line before it is written. The name
    // column ends a line short of blanks when nothing follows it but
    // numbers, which are padded on the left.
    std::size_t numbersWidth = 2 * (kColumns - 1) + 1; // separators and line feed
    for (std::size_t c = 0; c < kColumns; ++c)
        if (numeric(c))
            numbersWidth += width[c];
    // Blanks are written sixteen at a time: every line has that much room
    // after it.
    constexpr std::size_t kSlack = 16;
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
    // Room for a line of at most `line` bytes after the first `used` bytes
    // of `out`, whose length only grows: a room used again for the next part
    // is written over, not cleared first. The line's end goes to finishLine.
    const auto room = [](std::string& out, std::size_t used, std::size_t line) -> char* {
        if (used + line + kSlack > out.size())
            out.resize(std::max(2 * out.size(), used + line + kSlack));
        return out.data() + used;
    };
    const auto finishLine = [](std::string& out, char* start, char* p) {
        while (p > start && p[-1] == ' ')
            --p;
        *p++ = '\n';
        return static_cast<std::size_t>(p - out.data());
    };
    // The heading line at the start of `out`; returns its length.
    const auto heading = [&](std::string& out) {
        char* start = room(out, 0, numbersWidth + width[0] + width[2] + 2);
        char* p = start;
        for (std::size_t c = 0; c < kColumns; ++c) {
            std::string title = kHeadings[c];
            for (char& ch : title)
                ch = static_cast<char>(ch - 'a' + 'A');
            if (c > 0) {
                *p++ = ' ';
                *p++ = ' ';
            }
            if (numeric(c) && title.size() < width[c]) {
                std::memset(p, ' ', width[c] - title.size());
                p += width[c] - title.size();
            }
            std::memcpy(p, title.data(), title.size());
            p += title.size();
            if (!numeric(c) && title.size() < width[c]) {
                std::memset(p, ' ', width[c] - title.size());
                p += width[c] - title.size();
            }
        }
        return finishLine(out, start, p);
    };
    const auto makePart = [&](const FunctionRows& part, std::size_t index, std::string& out) {
        std::size_t used = index == 0 ? heading(out) : 0;
        std::string escaped; // a name that is not plain, as shown
        part.forEach([&](const FunctionRow& row, std::size_t file) {
            const Shown& path = shownPaths[file];
            std::string_view name = row.name;
            const std::size_t nameCharacters = shownName(row, escaped);
            if (!escaped.empty())
                name = escaped;
            const std::size_t line =
                path.text.size() + width[0] + name.size() + width[2] + numbersWidth;
            char* start = room(out, used, line);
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
            used = finishLine(out, start, p);
        });
        return used;
    };
    writeParts(rows.parts(partRows), threads, makePart, sink);
}

void writeFunctionListCsv(const FunctionRows& rows, const std::vector<std::string>& paths,
                          const TextSink& sink, int threads, std::size_t partRows) {
    const auto makePart = [&](const FunctionRows& part, std::size_t index, std::string& out) {
        out.clear();
        if (index == 0) {
            for (std::size_t c = 0; c < kColumns; ++c) {
                out += c == 0 ? "" : ",";
                out += kHeadings[c];
            }
            out += "\r\n";
        }
        FileField path;
        part.forEach([&](const FunctionRow& row, std::size_t file) {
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
        });
        return out.size();
    };
    writeParts(rows.parts(partRows), threads, makePart, sink);
}

void writeFunctionListJson(const FunctionRows& rows, const std::vector<std::string>& paths,
                           const TextSink& sink, int threads, std::size_t partRows) {
    const auto makePart = [&](const FunctionRows& part, std::size_t index, std::string& out) {
        // Every object but the list's first follows a comma.
        bool first = index == 0;
        out = first ? "{\"functions\": [" : "";
        FileField path;
        part.forEach([&](const FunctionRow& row, std::size_t file) {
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
        });
        return out.size();
    };
    writeParts(rows.parts(partRows), threads, makePart, sink);
    sink(rows.empty() ? "]}\n" : "\n]}\n");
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
