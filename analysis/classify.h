// Byte classification of the C and C++ analyzer, 64 bytes at a time.
//
// The analyzer passes over runs of bytes that need no rule of their own by
// combining bit masks: bit k of a mask stands for byte k of the block. The
// masks are computed with the widest vector instructions the processor has;
// every implementation gives the same masks as the portable one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnel {

// What the analyzer needs to know of 64 bytes. Computing it reads the four
// bytes after the block as well (a comment mark or a keyword may begin there).
struct BlockMasks {
    std::uint64_t stops;        // bytes that need their rule: quotes, braces, comment
                                // marks, and bytes that a keyword may follow
    std::uint64_t commentMarks; // the first byte of "/*", "*/" and "//"
    std::uint64_t keywords;     // the stops that a keyword may follow: a blank, ( ) : ;
                                // or a line feed before a word start (below)
    std::uint64_t lineFeeds;    // \n
    std::uint64_t returns;      // \r
    std::uint64_t code;         // bytes that make their line hold code
    std::uint64_t punct;        // ( ) , ;
    std::uint64_t solid;        // bytes other than space, tab, \r, \n and {
    std::uint64_t stoppers;     // ) ; : {
    std::uint64_t opens;        // (
    std::uint64_t closes;       // )
    std::uint64_t pairs;        // & or | followed by & or |
    std::uint64_t wordStarts;   // bytes followed by four bytes that may begin a keyword
                                // (every keyword passes; a few other words do too)
};

// The instruction sets a classifier can use, from the portable one up
// (Avx512: with the byte permutes of VBMI and GFNI's affine transformation).
enum class SimdLevel : int { Portable = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

// Classifies the 64 bytes at p; p[0] to p[kClassifiedBytes - 1] must be readable.
inline constexpr std::size_t kClassifiedBytes = 68;
using Classifier = void (*)(const unsigned char* p, BlockMasks& out);

// True when this build has the level and this processor runs it.
bool simdLevelAvailable(SimdLevel level);

// The classifier of a level; the portable one when the level is not available.
Classifier classifierFor(SimdLevel level);

// The classifier the analyzer uses: the best available level unless a test
// chose another with setSimdLevel (which chooses the set finder too).
Classifier activeClassifier();
void setSimdLevel(SimdLevel level);
SimdLevel bestSimdLevel();

// The level of the classifier the analyzer uses (the portable one when a
// level was chosen that this processor does not run).
SimdLevel activeSimdLevel();

// A few byte values that the backward walks of the name scans look for: as
// flags per byte value for the portable finder; as a list of at most eight
// values for the finders that compare against each; and as two tables of 16
// entries for those that look bytes up by their halves. The values' distinct
// high halves (at most eight) get a bit each: `high` gives a high half its
// bit, and `low` gives a low half the bits of the high halves it forms a
// value with, so a byte is in the set when low[its low half] and high[its
// high half] share a bit.
struct ByteSet {
    std::array<bool, 256> has{};
    std::array<unsigned char, 8> values{};
    unsigned count = 0;
    std::array<unsigned char, 16> low{};
    std::array<unsigned char, 16> high{};
};

constexpr ByteSet makeByteSet(std::string_view bytes) {
    ByteSet set;
    unsigned halves = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (set.has[b]) {
            continue;
        }
        set.has[b] = true;
        set.values[set.count++] = b; // a constant set of more than eight fails to build
        if (set.high[b >> 4] == 0) {
            set.high[b >> 4] = static_cast<unsigned char>(1u << halves++);
        }
        set.low[b & 15] = static_cast<unsigned char>(set.low[b & 15] | set.high[b >> 4]);
    }
    return set;
}

// Bit k set where p[k] is a byte of the set, for the 64 bytes at p.
using SetFinder = std::uint64_t (*)(const unsigned char* p, const ByteSet& set);

// The set finder of a level; the portable one when the level is not available.
SetFinder setFinderFor(SimdLevel level);

// The set finder of the level the analyzer uses.
SetFinder activeSetFinder();

} // namespace tarnel
