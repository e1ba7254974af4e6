// The classifier's byte tables, the raw masks every classifier finds, and the
// AVX-512 classifier and set finder. classify.cpp makes the classifiers of
// every level from them; the analyzer's pass for AVX-512 processors includes
// them too, to have the classifier inlined into its loop.
//
// Everything here has internal linkage: each file that includes it has a copy
// of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "classify.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARNEL_X86 1
#endif

namespace tarnel {
namespace {

// Flags of a byte where it stands (table A).
enum : std::uint8_t {
    kNotCode = 1,  // never makes a line code: blanks, line breaks, quotes, ( ) , ; { } * /
    kNotSolid = 2, // space, tab, \r, \n, {
    kLead = 4,     // may stand before a keyword: space, tab, \n, ( ) : ;
    kPunct = 8,    // ( ) , ; (a colon is code)
    kStopper = 16, // ) ; : {
    kAlways = 32,  // always needs its rule: quotes and braces
    kAndOr = 64,   // & |
    kOpen = 128,   // (
};
// More flags of a byte (table B), also read for the byte after it.
enum : std::uint8_t {
    kClose = 1,    // )
    kLineFeed = 2, // \n
    kReturn = 4,   // \r
    kStar = 8,     // *
    kSlash = 16,   // /
    kAndOrB = 32,  // & |
};
// The keywords (if, while, for, case, class, struct, extern, interface,
// namespace) by their first four bytes, in eight groups: group g may begin at
// a byte when the bytes at offsets 0 to 3 from it all have flag g of tables
// F, G, H and I in turn. "if" is followed by a byte that may end it and then
// by any byte; "for" by a byte that may end it; "case" and "class" share a
// group. The filter stops at no word that begins no keyword's first four
// bytes, such as "int" or "static", which a filter on two letters stopped at.
constexpr char kEnd = 1; // in a group's bytes: a byte that may end "if" or "for"
constexpr char kAny = 2; // any byte at all
constexpr const char* kKeywordBytes[8][4] = {
    {"i", "f", "\x01", "\x02"}, // if
    {"i", "n", "t", "e"},       // interface
    {"w", "h", "i", "l"},       // while
    {"f", "o", "r", "\x01"},    // for
    {"c", "al", "sa", "es"},    // case, class
    {"s", "t", "r", "u"},       // struct
    {"e", "x", "t", "e"},       // extern
    {"n", "a", "m", "e"},       // namespace
};
// The bytes that may end "if" and "for": those of their rule, and the NUL
// that stands for the end of the buffer.
constexpr char kEndBytes[] = " ()\t\n";

// A group's bytes at an offset are taken as every byte whose two halves
// (its high and low four bits) both occur among them: "sa" also lets "c"
// and "q" through. (The keyword test decides; the filter only has to let
// every keyword through.) So each offset's flags come from two tables of
// sixteen entries, looked up by the byte's halves, which vector code does
// for many bytes at once.
struct HalfTables {
    std::array<std::array<std::uint8_t, 16>, 4> low{};
    std::array<std::array<std::uint8_t, 16>, 4> high{};
};

constexpr HalfTables kKeywordHalves = [] {
    HalfTables t;
    for (unsigned g = 0; g < 8; ++g) {
        const auto flag = static_cast<std::uint8_t>(1u << g);
        for (unsigned k = 0; k < 4; ++k) {
            const auto add = [&t, flag, k](unsigned char b) {
                t.low[k][b & 15] |= flag;
                t.high[k][b >> 4] |= flag;
            };
            const char* bytes = kKeywordBytes[g][k];
            if (*bytes == kAny) {
                for (unsigned half = 0; half < 16; ++half) {
                    t.low[k][half] |= flag;
                    t.high[k][half] |= flag;
                }
                continue;
            }
            if (*bytes == kEnd) {
                bytes = kEndBytes;
                add(0);
            }
            for (; *bytes != '\0'; ++bytes) {
                add(static_cast<unsigned char>(*bytes));
            }
        }
    }
    // A byte of 128 and above passes where the byte 128 below it does: the
    // filter only lets more through (the keyword test decides), and a vector
    // lookup of 128 entries then needs no mask for the bytes above them.
    for (unsigned k = 0; k < 4; ++k) {
        for (unsigned half = 0; half < 8; ++half) {
            t.high[k][half | 8] |= t.high[k][half];
        }
    }
    return t;
}();

using Table = std::array<std::uint8_t, 256>;

constexpr Table makeTable(int which) {
    Table t{};
    const auto set = [&t](const char* bytes, std::uint8_t flag) {
        for (; *bytes != '\0'; ++bytes) {
            t[static_cast<unsigned char>(*bytes)] |= flag;
        }
    };
    if (which == 0) {
        set(" \t\r\n\"'(),;{}*/", kNotCode);
        set(" \t\r\n{", kNotSolid);
        set(" \t\n():;", kLead);
        set("(),;", kPunct);
        set(");:{", kStopper);
        set("\"'{}", kAlways);
        set("&|", kAndOr);
        set("(", kOpen);
    } else if (which == 1) {
        set(")", kClose);
        set("\n", kLineFeed);
        set("\r", kReturn);
        set("*", kStar);
        set("/", kSlash);
        set("&|", kAndOrB);
    } else {
        // Tables F, G, H and I: the keyword groups' bytes at offsets 0 to 3.
        const auto offset = static_cast<unsigned>(which - 2);
        for (unsigned b = 0; b < 256; ++b) {
            t[b] = kKeywordHalves.low[offset][b & 15] & kKeywordHalves.high[offset][b >> 4];
        }
    }
    return t;
}

constexpr Table kTableA = makeTable(0);
constexpr Table kTableB = makeTable(1);
constexpr Table kTableF = makeTable(2);
constexpr Table kTableG = makeTable(3);
constexpr Table kTableH = makeTable(4);
constexpr Table kTableI = makeTable(5);
static_assert(kTableF['i'] != 0 && kTableF['n'] != 0 && kTableF['h'] == 0,
              "table F flags exactly the first letters i w f c s e n");
// Group 0 ("if") takes any byte at offset 3.
constexpr std::uint8_t kAnyFourth = 1;
static_assert(kTableI['x'] == kAnyFourth && (kTableI[0x80] & kAnyFourth) != 0);
static_assert(kTableF[0xe9] == kTableF['i'] && kTableH[0xa8] == kTableH['('],
              "bytes of 128 and above pass where the byte 128 below them does");
static_assert(kTableH['q'] == 16);

// One mask per flag, bit k for byte k of the block.
struct RawMasks {
    std::uint64_t notCode, notSolid, lead, punct, stopper, always, andOr, open; // table A
    std::uint64_t close, lineFeed, ret, star, slash;                            // table B
    std::uint64_t nextStar, nextSlash, nextAndOr; // table B of the byte after
    std::uint64_t starts;                         // a keyword's first four bytes follow
};

__attribute__((always_inline)) inline void finish(const RawMasks& r, BlockMasks& out) {
    out.commentMarks = (r.star & r.nextSlash) | (r.slash & (r.nextSlash | r.nextStar));
    out.keywords = r.lead & r.starts;
    out.stops = r.always | out.commentMarks | out.keywords;
    out.lineFeeds = r.lineFeed;
    out.returns = r.ret;
    out.code = ~r.notCode;
    out.punct = r.punct;
    out.solid = ~r.notSolid;
    out.stoppers = r.stopper;
    out.opens = r.open;
    out.closes = r.close;
    out.pairs = r.andOr & r.nextAndOr;
    out.wordStarts = r.starts;
}

#if defined(TARNEL_X86)
// Functions defined between these two are built for the instruction sets of
// the AVX-512 level: the classifier and set finder here, and the analyzer's
// pass for that level, which can have them inlined only when built for the
// same sets.
// (Each _Pragma takes a single string, so the lines stay unbroken.)
// clang-format off
#if defined(__clang__)
#define TARNEL_AVX512_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vbmi,gfni,popcnt,bmi,bmi2\"))), apply_to = function)")
#define TARNEL_AVX512_END _Pragma("clang attribute pop")
#else
#define TARNEL_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vbmi,gfni,popcnt,bmi,bmi2\")")
#define TARNEL_AVX512_END _Pragma("GCC pop_options")
#endif
// clang-format on

// AVX-512 with byte permutes and GFNI: each table is looked up for 64 bytes
// at once.
TARNEL_AVX512_BEGIN
struct Lookup {
    __m512i low;  // entries 0-63
    __m512i high; // entries 64-127
    __attribute__((always_inline)) explicit Lookup(const Table& t)
        : low(_mm512_loadu_si512(t.data())), high(_mm512_loadu_si512(t.data() + 64)) {}
    // Bytes of 128 and above get no flags (tables A and B).
    __attribute__((always_inline)) __m512i operator()(__m512i x) const {
        return _mm512_maskz_permutex2var_epi8(~_mm512_movepi8_mask(x), low, x, high);
    }
    // Bytes of 128 and above get the flags of the byte 128 below them, as
    // in the keyword tables (F to I).
    __attribute__((always_inline)) __m512i wrapped(__m512i x) const {
        return _mm512_permutex2var_epi8(low, x, high);
    }
};

// The tables repeated in each 16-byte lane; a masked broadcast, since the
// plain one leaves GCC 12 warning of an uninitialised value in its header.
__attribute__((always_inline)) inline __m512i
laneTable(const std::array<unsigned char, 16>& table) {
    return _mm512_maskz_broadcast_i32x4(
        0xffff, _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

__attribute__((always_inline)) inline std::uint64_t findAvx512(const unsigned char* p,
                                                               const ByteSet& set) {
    const __m512i nibble = _mm512_set1_epi8(0x0f);
    const __m512i x = _mm512_loadu_si512(p);
    const __m512i lows = _mm512_shuffle_epi8(laneTable(set.low), _mm512_and_si512(x, nibble));
    const __m512i highs =
        _mm512_shuffle_epi8(laneTable(set.high), _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble));
    return _mm512_test_epi8_mask(lows, highs);
}

// The eight flags of 64 bytes as eight masks, without a mask test per flag:
// each group of eight flag bytes is an 8 x 8 matrix of bits, which one affine
// transformation over GF(2) transposes (byte k of the result holds flag k of
// the eight bytes; the bytes must come in reverse order for the bits to come
// out in order), and one permute gathers each flag's eight bytes into a mask.
using FlagMasks = std::array<std::uint64_t, 8>;

constexpr auto kReverseIndex = [] {
    std::array<unsigned char, 64> out{};
    for (unsigned k = 0; k < 64; ++k) {
        out[k] = static_cast<unsigned char>((k & ~7u) | (7 - (k & 7)));
    }
    return out;
}();
constexpr auto kBitSelectors = [] {
    std::array<unsigned char, 64> out{};
    for (unsigned k = 0; k < 64; ++k) {
        out[k] = static_cast<unsigned char>(1u << (k & 7));
    }
    return out;
}();
constexpr auto kGatherIndex = [] {
    std::array<unsigned char, 64> out{};
    for (unsigned k = 0; k < 64; ++k) {
        out[k] = static_cast<unsigned char>(8 * (k & 7) + (k >> 3));
    }
    return out;
}();

__attribute__((always_inline)) inline __m512i
byteConstants(const std::array<unsigned char, 64>& bytes) {
    return _mm512_loadu_si512(bytes.data());
}

// Byte k of the result is byte index[k] of x; the masked form, as the plain
// one leaves GCC 12 warning of an uninitialised value in its header.
__attribute__((always_inline)) inline __m512i permute(__m512i index, __m512i x) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, x);
}

__attribute__((always_inline)) inline FlagMasks flagMasks(__m512i flags) {
    const __m512i masks =
        permute(byteConstants(kGatherIndex),
                _mm512_gf2p8affine_epi64_epi8(byteConstants(kBitSelectors), flags, 0));
    // Taken out a quarter at a time: reading them back from memory at once
    // after a 64-byte store runs slower. (Masked extracts, as the plain ones
    // leave GCC 12 warning of an uninitialised value in its header.)
    FlagMasks out;
    const __m128i quarters[4] = {_mm512_maskz_extracti32x4_epi32(0xf, masks, 0),
                                 _mm512_maskz_extracti32x4_epi32(0xf, masks, 1),
                                 _mm512_maskz_extracti32x4_epi32(0xf, masks, 2),
                                 _mm512_maskz_extracti32x4_epi32(0xf, masks, 3)};
    for (int k = 0; k < 4; ++k) {
        out[2 * k] = static_cast<std::uint64_t>(_mm_cvtsi128_si64(quarters[k]));
        out[2 * k + 1] = static_cast<std::uint64_t>(_mm_extract_epi64(quarters[k], 1));
    }
    return out;
}

// The six tables in vector registers. Made as plain locals: function-local
// statics would cost a guard check each per block. A loop that classifies
// block after block makes them once and keeps them in registers.
struct Avx512Tables {
    // Written out: a constructor the compiler makes would not be built for
    // these instruction sets, and could not have the lookups' inlined.
    __attribute__((always_inline)) Avx512Tables()
        : a(kTableA), b(kTableB), f(kTableF), g(kTableG), h(kTableH), i(kTableI) {}
    Lookup a, b, f, g, h, i;
};

__attribute__((always_inline)) inline void
classifyAvx512With(const Avx512Tables& t, const unsigned char* p, BlockMasks& out) {
    const Lookup &a = t.a, &b = t.b, &f = t.f, &g = t.g, &h = t.h, &i = t.i;
    const __m512i x = _mm512_loadu_si512(p);
    const __m512i x1 = _mm512_loadu_si512(p + 1);
    const __m512i x2 = _mm512_loadu_si512(p + 2);
    const __m512i x3 = _mm512_loadu_si512(p + 3);
    const __m512i x4 = _mm512_loadu_si512(p + 4);
    // Tables A and B are looked up with each group of eight bytes reversed,
    // as the transposition wants them.
    const __m512i reversed = permute(byteConstants(kReverseIndex), x);
    const FlagMasks fa = flagMasks(a(reversed));
    const FlagMasks fb = flagMasks(b(reversed));
    RawMasks r;
    r.notCode = fa[0];
    r.notSolid = fa[1];
    r.lead = fa[2];
    r.punct = fa[3];
    r.stopper = fa[4];
    r.always = fa[5];
    r.andOr = fa[6];
    r.open = fa[7];
    r.close = fb[0];
    r.lineFeed = fb[1];
    r.ret = fb[2];
    r.star = fb[3];
    r.slash = fb[4];
    // The flags of the byte after each: the block's own, one place down,
    // and the first byte after the block's at the top.
    const std::uint8_t after = kTableB[p[64]];
    const auto top = [after](std::uint8_t flag) {
        return (after & flag) != 0 ? std::uint64_t{1} << 63 : 0;
    };
    r.nextStar = (r.star >> 1) | top(kStar);
    r.nextSlash = (r.slash >> 1) | top(kSlash);
    r.nextAndOr = (fb[5] >> 1) | top(kAndOrB);
    r.starts = _mm512_test_epi8_mask(
        _mm512_and_si512(_mm512_and_si512(f.wrapped(x1), g.wrapped(x2)), h.wrapped(x3)),
        i.wrapped(x4));
    finish(r, out);
}

__attribute__((always_inline)) inline void classifyAvx512(const unsigned char* p, BlockMasks& out) {
    const Avx512Tables tables;
    classifyAvx512With(tables, p, out);
}
TARNEL_AVX512_END
#endif

} // namespace
} // namespace tarnel
