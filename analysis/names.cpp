// Name scans of the C and C++ analyzer.
//
// Function name, walking backward from the opening brace of the body:
//  1. Find the last ")" before the cursor (the end of the parameter list); a
//     carriage return or line feed passed on the way sets the line-break flag.
//  2. Find its "(" by counting parentheses backward.
//  3. Skip the spaces and tabs before the "("; the byte reached ends the name.
//  4. The name starts after the nearest word separator (space, tab, ";", line
//     feed, NUL) at or before its end.
//  5. Operators: walking back from that separator to the nearest stop byte
//     (":;{}/" or NUL), a keyword `operator` moves the start of the name back
//     to the separator before the keyword, so "A::operator ==" stays whole.
//  6. Initializer lists: when the bytes before the name, past blanks,
//     semicolons and line breaks, end in ":", the name found belongs to a
//     member initializer; go back to step 1 from the end of that name.
// Every walk stops at the first byte. When step 1 or 2 reaches it without
// finding its parenthesis, the remaining steps start there, so the name is
// the file's first byte alone (nothing when that byte is a blank or a word
// separator). The walks do not skip comments or literals.
//
// Class name: the nearest keyword `class` within the 1023 bytes before the
// brace; the name is the word after it, up to a space, tab, line feed or ":".
#include "names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

namespace tarnel {
namespace {

bool isLineBreak(unsigned char c) {
    return c == '\r' || c == '\n';
}

// Where a name begins.
constexpr ByteSet kWordSeparators = makeByteSet(std::string_view(" \t;\n\0", 5));
bool isWordSeparator(unsigned char c) {
    return kWordSeparators.has[c];
}

// Where the search for the keyword `operator` ends.
constexpr ByteSet kOperatorStops = makeByteSet(std::string_view(":;{}/\0", 6));
bool isOperatorStop(unsigned char c) {
    return kOperatorStops.has[c];
}
// The bytes the search stops to look at: its stops and the keyword's first letter.
constexpr ByteSet kOperatorSearch = makeByteSet(std::string_view(":;{}/\0o", 7));

constexpr ByteSet kParentheses = makeByteSet("()");

// The keyword `operator` at t, whose byte is an "o": the second letter is
// tested first, which settles most of the other words that begin with "o".
bool operatorAt(const unsigned char* data, std::size_t size, Pos t) {
    const auto at = static_cast<std::size_t>(t);
    return at + 1 < size && data[at + 1] == 'p' && keywordAt(data, size, at, kOperatorWord);
}

// What lies between a constructor's ":" and its first member initializer.
bool isInitializerGap(unsigned char c) {
    return c == ' ' || c == '\t' || c == ';' || c == '\n' || c == '\r';
}

bool inSet(std::string_view set, unsigned char c) {
    return set.find(static_cast<char>(c)) != std::string_view::npos;
}

// Step 1 from the cursor `from` (bytes before it are examined).
Pos closeParenBefore(const unsigned char* data, Pos from, bool& lineBreak) {
    for (Pos i = from - 1; i >= 0; --i) {
        if (data[i] == ')') {
            return i;
        }
        if (isLineBreak(data[i])) {
            lineBreak = true;
        }
    }
    return -1;
}

Pos lastSeparatorAtOrBefore(const unsigned char* data, Pos i) {
    while (i >= 0 && !isWordSeparator(data[i])) {
        --i;
    }
    return i;
}

// Steps 3 to 6 from the cursor that steps 1 and 2 left: the separator before
// the name (s), the name's last byte (e), and whether an initializer list
// sends the scan round again.
struct NameRound {
    Pos separator;
    Pos last;
    bool again;
    Pos lowest; // the lowest position its walks reached (-1: the first byte was passed)
};

// Step 5's search from s down to position 1: the keyword `operator` found
// before a stop byte, or -1.
Pos searchOperator(const unsigned char* data, std::size_t size, Pos s) {
    for (Pos t = s; t >= 1; --t) {
        if (isOperatorStop(data[t])) {
            return -1;
        }
        if (data[t] == 'o' && keywordAt(data, size, static_cast<std::size_t>(t), kOperatorWord)) {
            return t;
        }
    }
    return -1;
}

NameRound nameFromCursor(const unsigned char* data, std::size_t size, Pos cursor,
                         NameScanMemo* memo) {
    Pos e = cursor;
    while (e >= 0 && (data[e] == ' ' || data[e] == '\t')) {
        --e;
    }
    const auto separatorAtOrBefore = [&](Pos i) {
        return memo != nullptr ? memo->separatorAtOrBefore(data, i)
                               : lastSeparatorAtOrBefore(data, i);
    };
    Pos s = separatorAtOrBefore(e);
    if (s < 0) {
        return {s, e, false, s};
    }
    const Pos keyword =
        memo != nullptr ? memo->operatorBefore(data, size, s) : searchOperator(data, size, s);
    if (keyword >= 0) {
        s = separatorAtOrBefore(keyword - 1);
    }
    if (s < 0) {
        return {s, e, false, s};
    }
    Pos j = s;
    while (j > 0 && isInitializerGap(data[j])) {
        --j;
    }
    return {s, e, data[j] == ':', j};
}

} // namespace

bool keywordAt(const unsigned char* data, std::size_t size, std::size_t pos, const Keyword& word) {
    if (pos == 0 || !inSet(word.leading, data[pos - 1])) {
        return false;
    }
    const std::size_t len = word.text.size();
    if (size - pos < len || std::memcmp(data + pos, word.text.data(), len) != 0) {
        return false;
    }
    const std::size_t after = pos + len;
    return after >= size || data[after] == 0 || inSet(word.trailing, data[after]);
}

Pos nameCursor(Pos close, Pos open) {
    if (close < 0) {
        return 0; // step 1 stopped at the first byte
    }
    if (open < 0) {
        // Step 2 stopped at the first byte, unless the ")" is the first byte:
        // then step 1 already left the cursor before it.
        return close == 0 ? -1 : 0;
    }
    return open - 1;
}

Pos matchingOpenParen(const unsigned char* data, Pos close) {
    Pos depth = 1;
    for (Pos i = close - 1; i >= 0; --i) {
        if (data[i] == ')') {
            ++depth;
        } else if (data[i] == '(' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// The slot that holds the key, or the free slot where it would go. The table
// is never full.
std::size_t NameScanMemo::slotOf(std::uint32_t key) const {
    // The size is a power of two: the high bits of the product pick the slot.
    const std::size_t mask = names_.size() - 1;
    const auto bits = static_cast<unsigned>(__builtin_ctzll(names_.size()));
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    while (names_[i].cursor != key && names_[i].cursor != 0) {
        i = (i + 1) & mask;
    }
    return i;
}

bool NameScanMemo::nameBehind(Pos cursor, FunctionName& name) const {
    if (names_.empty()) {
        return false;
    }
    const Named& slot = names_[slotOf(key(cursor))];
    if (slot.cursor == 0) {
        return false;
    }
    name = {slot.first, static_cast<Pos>(slot.last) - 1, slot.lineBreak != 0};
    return true;
}

void NameScanMemo::rememberName(Pos cursor, const FunctionName& name) {
    if (4 * (namesUsed_ + 1) > 3 * names_.size()) {
        std::vector<Named> old(std::max<std::size_t>(16, 2 * names_.size()), Named{0, 0, 0, 0});
        old.swap(names_);
        for (const Named& n : old) {
            if (n.cursor != 0) {
                names_[slotOf(n.cursor)] = n;
            }
        }
    }
    Named& slot = names_[slotOf(key(cursor))];
    if (slot.cursor == 0) {
        ++namesUsed_;
    }
    slot = {key(cursor), static_cast<std::uint32_t>(name.first),
            static_cast<std::uint32_t>(name.last + 1), name.lineBreak ? 1u : 0u};
}

void BackwardSearch::loadAboveFloor(Pos high) {
    if (high < floor_) {
        base_ = floor_;
        bits_ = 0;
    } else if (high >= 63) {
        base_ = high - 63;
        bits_ = find_(data_ + base_, *set_) & ~((std::uint64_t{1} << (floor_ - base_)) - 1);
    } else {
        // Within the first 64 bytes of the buffer: byte by byte.
        base_ = 0;
        bits_ = 0;
        for (Pos k = floor_; k <= high; ++k) {
            bits_ |= static_cast<std::uint64_t>(set_->has[data_[k]]) << k;
        }
    }
}

void BackwardSearch::restart(Pos from) {
    if (from < base_) {
        load(from);
    } else if (from - base_ < 63) {
        bits_ &= (std::uint64_t{2} << (from - base_)) - 1;
    }
}

Pos NameScanMemo::separatorAtOrBefore(const unsigned char* data, Pos i) {
    // Real names are short: a few bytes back usually settle it.
    constexpr Pos kShortWalk = 256;
    const Pos stop = std::max<Pos>(i - kShortWalk, -1);
    if (const Pos p = BackwardSearch(data, kWordSeparators, find_, i, stop + 1).next(); p >= 0) {
        return p;
    }
    if (stop < 0) {
        return -1;
    }
    // The scans come in file order, so the pass forward to i costs each byte once.
    if (i >= separatorsScanned_) {
        for (Pos p = separatorsScanned_; p <= i; ++p) {
            if (isWordSeparator(data[p])) {
                lastSeparator_ = p;
            }
        }
        separatorsScanned_ = i + 1;
        return lastSeparator_;
    }
    // Nothing between the last separator passed and the end of the pass.
    if (i >= lastSeparator_) {
        return lastSeparator_;
    }
    return lastSeparatorAtOrBefore(data, stop);
}

Pos NameScanMemo::operatorBefore(const unsigned char* data, std::size_t size, Pos s) {
    // The stretch searched before that holds s, or the nearest below it: the
    // walk from s ends at a byte that settles the search or where it enters
    // that stretch, whose answer then holds for it too.
    Searched* under = nullptr;
    if (!searched_.empty()) {
        // The scans mostly come in file order: then it is the last stretch.
        auto it = std::prev(searched_.end());
        if (it->first > s) {
            it = searched_.upper_bound(s);
            it = it == searched_.begin() ? searched_.end() : std::prev(it);
        }
        if (it != searched_.end()) {
            if (it->second.top >= s) {
                return it->second.keyword;
            }
            under = &it->second;
        }
    }
    const Pos floor = under != nullptr ? under->top + 1 : 1;
    BackwardSearch search(data, kOperatorSearch, find_, s, floor);
    for (Pos t = search.next(); t >= 0; t = search.next()) {
        if (isOperatorStop(data[t]) || operatorAt(data, size, t)) {
            const Pos found = data[t] == 'o' ? t : -1;
            // A short walk costs no more to repeat than to look up.
            if (s - t >= kRememberedWalk) {
                searched_[t] = {s, found};
            }
            return found;
        }
    }
    if (under != nullptr) {
        under->top = s;
        return under->keyword;
    }
    searched_[0] = {s, -1};
    return -1;
}

Pos NameScanMemo::openParenOf(const unsigned char* data, Pos close) {
    while (!matched_.empty() && matched_.back().close > close) {
        matched_.pop_back(); // not reached when the calls come in order
    }
    if (!matched_.empty() && matched_.back().close == close) {
        return matched_.back().open;
    }
    BackwardSearch search(data, kParentheses, find_, close - 1);
    Pos depth = 1;
    Pos open = -1;
    for (Pos p = search.next(); p >= 0; p = search.next()) {
        if (!matched_.empty() && matched_.back().close == p) {
            // A list matched before: on before its "(", or no "(" at all.
            const Matched inner = matched_.back();
            matched_.pop_back();
            if (inner.open < 0) {
                break;
            }
            search.restart(inner.open - 1);
        } else if (data[p] == ')') {
            ++depth;
        } else if (--depth == 0) {
            open = p;
            break;
        }
    }
    // A short walk costs no more to repeat than to remember.
    if (close - open > kRememberedWalk) {
        matched_.push_back({open, close});
    }
    return open;
}

FunctionName scanFunctionNameFrom(const unsigned char* data, std::size_t size, Pos cursor,
                                  NameScanMemo* memo) {
    const Pos first = cursor;
    if (FunctionName known; memo != nullptr && memo->nameBehind(first, known)) {
        return known;
    }
    bool lineBreak = false;
    // A scan is remembered when doing it again would cost more than a short
    // walk: it went round an initializer list, or walked far. One that is
    // not stays cheap however often it is done again.
    bool costly = false;
    FunctionName name;
    for (;;) {
        if (memo != nullptr && cursor != first) {
            if (FunctionName known; memo->nameBehind(cursor, known)) {
                name = known;
                name.lineBreak = name.lineBreak || lineBreak;
                break;
            }
        }
        const NameRound round = nameFromCursor(data, size, cursor, memo);
        if (!round.again) {
            costly = costly || cursor - round.lowest > NameScanMemo::kRememberedWalk;
            name = {round.separator + 1, round.last, lineBreak};
            break;
        }
        costly = true;
        // Each round ends before the cursor it started from (a round goes
        // again only when a ":" lies before its name), so this terminates.
        const Pos close = closeParenBefore(data, round.last, lineBreak);
        cursor = nameCursor(close, close < 0 ? -1 : matchingOpenParen(data, close));
    }
    if (memo != nullptr && costly) {
        memo->rememberName(first, name);
    }
    return name;
}

FunctionName scanFunctionName(const unsigned char* data, std::size_t size, std::size_t brace) {
    bool lineBreak = false;
    const Pos close = closeParenBefore(data, static_cast<Pos>(brace), lineBreak);
    const Pos open = close < 0 ? -1 : matchingOpenParen(data, close);
    FunctionName name = scanFunctionNameFrom(data, size, nameCursor(close, open));
    name.lineBreak = name.lineBreak || lineBreak;
    return name;
}

std::string_view keptName(const unsigned char* data, const FunctionName& name) {
    const std::size_t whole =
        name.last >= name.first ? static_cast<std::size_t>(name.last - name.first + 1) : 0;
    const std::size_t len = std::min(whole, kMaxNameLength);
    if (len == 0) {
        return {};
    }
    return {reinterpret_cast<const char*>(data) + name.first + (whole - len), len};
}

char* copyName(const unsigned char* data, const FunctionName& name) {
    const std::string_view kept = keptName(data, name);
    char* text = new char[kept.size() + 1];
    if (!kept.empty()) {
        std::memcpy(text, kept.data(), kept.size());
    }
    text[kept.size()] = '\0';
    return text;
}

mtrc_class* scanClassName(const unsigned char* data, std::size_t size, std::size_t brace) {
    constexpr std::size_t kLookBack = 1023;
    const std::size_t lowest = brace > kLookBack ? brace - kLookBack : 0;
    std::size_t keyword = 0;
    bool found = false;
    for (std::size_t t = brace; t-- > lowest;) {
        if (data[t] == 'c' && t + 1 < size && data[t + 1] == 'l' &&
            keywordAt(data, size, t, kClassWord)) {
            keyword = t;
            found = true;
            break;
        }
    }
    if (!found) {
        return nullptr;
    }
    std::size_t first = keyword + kClassWord.text.size();
    while (first < size && (data[first] == ' ' || data[first] == '\t')) {
        ++first;
    }
    // The walk stops at the longest name kept, so a file of classes without
    // separators is not walked to its end for each of them.
    const std::size_t limit = first + std::min(size - first, kMaxNameLength);
    std::size_t end = first;
    while (end < limit && data[end] != ' ' && data[end] != '\t' && data[end] != '\n' &&
           data[end] != ':') {
        ++end;
    }
    std::unique_ptr<char[]> text(new char[end - first + 1]);
    if (end > first) {
        std::memcpy(text.get(), data + first, end - first);
    }
    text[end - first] = '\0';
    auto* record = new mtrc_class{};
    record->name = text.release();
    return record;
}

} // namespace tarnel
