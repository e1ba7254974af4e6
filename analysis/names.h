// Name scans of the C and C++ analyzer: the name of a function or class is
// taken by walking backward from the opening brace of its body over the raw
// bytes of the file, without parsing. Also the keyword test that the analyzer
// and the scans share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "classify.h"
#include "tarnel.h"

namespace tarnel {

// Byte offsets into the scanned buffer; -1 stands for "before the first byte".
using Pos = std::int64_t;

// A keyword and the bytes that may stand right before and right after it.
struct Keyword {
    std::string_view text;
    std::string_view leading;  // one of these must precede the keyword
    std::string_view trailing; // one of these (or NUL, or the end) must follow it
};

// The two words the name scans look for.
inline constexpr Keyword kOperatorWord{"operator", ": )}\t\n;", " \t\n"};
inline constexpr Keyword kClassWord{"class", " (){}\t\n;", " ()\t\n"};

// True when `word` stands at `pos`: pos is not the first byte, the byte before
// is in the leading set, the bytes spell the word exactly, and the byte after
// it is in the trailing set, is NUL or lies beyond the end.
bool keywordAt(const unsigned char* data, std::size_t size, std::size_t pos, const Keyword& word);

// Result of the function name scan: the name is the bytes first..last (empty
// when last < first).
struct FunctionName {
    Pos first = 0;
    Pos last = -1;
    bool lineBreak = false; // a CR or LF lies between a parameter list and what follows it
};

// The whole function name scan for the opening brace at `brace`, walking
// backward over the buffer.
FunctionName scanFunctionName(const unsigned char* data, std::size_t size, std::size_t brace);

// The positions of a set's bytes, from a start position down to a floor,
// found 64 bytes at a time: the backward walks of the name scans over the
// bytes they would otherwise test one by one. Within the first 64 bytes of
// the buffer the bytes are tested one by one, so that nothing before the
// buffer is read.
class BackwardSearch {
public:
    // Searches the bytes from `from` down to `floor` (at least 0).
    BackwardSearch(const unsigned char* data, const ByteSet& set, SetFinder find, Pos from,
                   Pos floor = 0)
        : data_(data), set_(&set), find_(find), floor_(floor > 0 ? floor : 0) {
        load(from);
    }

    // The next position of a byte of the set, below the one returned before;
    // -1 when no more lie at or above the floor.
    Pos next() {
        while (bits_ == 0) {
            if (base_ <= floor_) {
                return -1;
            }
            load(base_ - 1);
        }
        const unsigned k = 63 - static_cast<unsigned>(__builtin_clzll(bits_));
        bits_ &= ~(std::uint64_t{1} << k);
        return base_ + static_cast<Pos>(k);
    }

    // Goes on from `from` (below the last position returned) instead.
    void restart(Pos from);

private:
    // The 64 bytes that end at high, or what of them lies at or above the floor.
    void load(Pos high) {
        if (high - 63 >= floor_) {
            base_ = high - 63;
            bits_ = find_(data_ + base_, *set_);
        } else {
            loadAboveFloor(high);
        }
    }
    void loadAboveFloor(Pos high);

    const unsigned char* data_;
    const ByteSet* set_;
    SetFinder find_;
    Pos floor_;
    Pos base_ = 0;           // the first byte of the 64 at hand
    std::uint64_t bits_ = 0; // bytes of the set among them, not yet returned
};

// What earlier function name scans over the same buffer found, so that a scan
// never walks again over bytes an earlier one has walked: the name taken from
// each cursor already scanned, and the stretches already searched for
// `operator`.
class NameScanMemo {
public:
    // Positions must stay below 2^31 - 2 (the largest file the library
    // reads), except for openParenOf, which takes any.
    static constexpr Pos kMaxPosition = 0x7ffffffd;

    bool nameBehind(Pos cursor, FunctionName& name) const;
    void rememberName(Pos cursor, const FunctionName& name);
    // Step 5's search from s: the position of the keyword `operator`, or -1.
    Pos operatorBefore(const unsigned char* data, std::size_t size, Pos s);
    // Step 4's walk: the nearest word separator at or before i, or -1. A long
    // walk is answered from one forward pass over the buffer instead, so that
    // names without separators (each reaching back to the start of the file)
    // do not cost a walk to the start each.
    Pos separatorAtOrBefore(const unsigned char* data, Pos i);
    // Step 2 for the parameter list before a function body: the "(" that
    // matches the ")" at close, as matchingOpenParen finds it. The calls must
    // come with close never decreasing (as the braces come in file order).
    Pos openParenOf(const unsigned char* data, Pos close);

    // Walks shorter than this are not remembered.
    static constexpr Pos kRememberedWalk = 32;

private:
    struct Searched {
        Pos top;     // the stretch runs from the map key up to here
        Pos keyword; // what a search entering the stretch finds
    };
    // The names by cursor, in a table of open addressing with 16 bytes a
    // slot: the cursor + 2 (0 when the slot is free), the name's first byte,
    // its last + 1 and the line-break flag. At most three slots in four are
    // used.
    struct Named {
        std::uint32_t cursor;
        std::uint32_t first;
        std::uint32_t last;
        std::uint32_t lineBreak;
    };
    static std::uint32_t key(Pos cursor) { return static_cast<std::uint32_t>(cursor + 2); }
    std::size_t slotOf(std::uint32_t key) const;
    std::vector<Named> names_;
    std::size_t namesUsed_ = 0;
    std::map<Pos, Searched> searched_;
    Pos separatorsScanned_ = 0; // the forward pass has looked at the bytes below this
    Pos lastSeparator_ = -1;    // the last word separator below separatorsScanned_
    // Parameter lists matched by long walks, left to right, none inside
    // another: a later walk that reaches one's ")" goes on before its "("
    // (the bytes between balance out), or stops at once when that ")" had
    // none. Walks over a list matched before are thereby not repeated, and
    // one walk's lists that a later one passes over are dropped.
    struct Matched {
        Pos open; // -1: the ")" had no "("
        Pos close;
    };
    std::deque<Matched> matched_;
    SetFinder find_ = activeSetFinder();
};

// Where the name is taken from once the parameter list behind the brace is
// known: `close` is the position of its ")" and `open` that of the matching
// "(", -1 when the walk reached the first byte without finding one. Usually
// the byte before the "("; the first byte when a walk stopped there; -1 (no
// name) when the parenthesis found is the first byte.
Pos nameCursor(Pos close, Pos open);

// The same scan from the cursor that nameCursor gives. The returned line-break
// flag covers only what the scan walks after that point (constructor
// initializer lists); the caller adds the bytes between the ")" and the brace.
FunctionName scanFunctionNameFrom(const unsigned char* data, std::size_t size, Pos cursor,
                                  NameScanMemo* memo = nullptr);

// The position of the "(" that matches the ")" at `close` when walking back
// and counting parentheses, or -1 when the walk reaches the first byte.
Pos matchingOpenParen(const unsigned char* data, Pos close);

// The longest name a record keeps. A name is the bytes back to the previous
// word separator, so a crafted file without separators would give every
// function a name reaching back to the start of the file: the names together
// would grow with the square of the file. Real names are far shorter (the
// longest in the Linux tree, a generated one, has 1,204 bytes).
inline constexpr std::size_t kMaxNameLength = 4096;

// The bytes of the name that a record keeps: of a name longer than
// kMaxNameLength, its last kMaxNameLength bytes (those next to the parameter
// list).
std::string_view keptName(const unsigned char* data, const FunctionName& name);

// A new NUL-terminated copy (new[]) of keptName.
char* copyName(const unsigned char* data, const FunctionName& name);

// The class name scan for the opening brace at `brace`: a new mtrc_class
// (next null) named by the word after the nearest keyword `class` within the
// 1023 bytes before the brace (at most its first kMaxNameLength bytes), or
// null when there is none.
mtrc_class* scanClassName(const unsigned char* data, std::size_t size, std::size_t brace);

} // namespace tarnel
