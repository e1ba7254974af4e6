// Byte classification, 64 bytes at a time.
//
// What a byte is to the analyzer is written down once, as flags per byte
// value (the tables below). The portable classifier reads the tables byte by
// byte. The AVX-512 one looks them up sixty-four bytes at a time and turns
// the flags into masks with a bit transposition; the AVX2 and SSE2 ones
// compare against each byte value of tables A and B, and find keywords by
// looking up each byte's two halves (AVX2) or only the bytes after a first
// letter (SSE2). All of them first find the raw masks of RawMasks, which one
// function turns into what the analyzer needs, and the tests hold every
// vector classifier to the portable one.
//
// The set finders serve the backward walks of the function name scans: they
// mark the bytes of a small set among 64, by the set's flags, by comparing
// against each of its values, or by looking each byte's halves up.
#include "classify.h"

#include <array>
#include <atomic>
#include <cstddef>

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

// Whether the four bytes after byte k may begin a keyword.
inline bool keywordMayFollow(const unsigned char* p, unsigned k) {
    return (kTableF[p[k + 1]] & kTableG[p[k + 2]] & kTableH[p[k + 3]] & kTableI[p[k + 4]]) != 0;
}

// Bit k set where the bytes after byte k may begin a keyword.
std::uint64_t startsPortable(const unsigned char* p) {
    std::uint64_t starts = 0;
    for (unsigned k = 0; k < 64; ++k) {
        starts |= static_cast<std::uint64_t>(keywordMayFollow(p, k)) << k;
    }
    return starts;
}

void classifyPortable(const unsigned char* p, BlockMasks& out) {
    RawMasks r{};
    for (unsigned k = 0; k < 64; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        const std::uint8_t a = kTableA[p[k]];
        const std::uint8_t b = kTableB[p[k]];
        const std::uint8_t next = kTableB[p[k + 1]];
        r.notCode |= (a & kNotCode) ? bit : 0;
        r.notSolid |= (a & kNotSolid) ? bit : 0;
        r.lead |= (a & kLead) ? bit : 0;
        r.punct |= (a & kPunct) ? bit : 0;
        r.stopper |= (a & kStopper) ? bit : 0;
        r.always |= (a & kAlways) ? bit : 0;
        r.andOr |= (a & kAndOr) ? bit : 0;
        r.open |= (a & kOpen) ? bit : 0;
        r.close |= (b & kClose) ? bit : 0;
        r.lineFeed |= (b & kLineFeed) ? bit : 0;
        r.ret |= (b & kReturn) ? bit : 0;
        r.star |= (b & kStar) ? bit : 0;
        r.slash |= (b & kSlash) ? bit : 0;
        r.nextStar |= (next & kStar) ? bit : 0;
        r.nextSlash |= (next & kSlash) ? bit : 0;
        r.nextAndOr |= (next & kAndOrB) ? bit : 0;
    }
    r.starts = startsPortable(p);
    finish(r, out);
}

std::uint64_t findPortable(const unsigned char* p, const ByteSet& set) {
    std::uint64_t bits = 0;
    for (unsigned k = 0; k < 64; ++k) {
        bits |= static_cast<std::uint64_t>(set.has[p[k]]) << k;
    }
    return bits;
}

#if defined(TARNEL_X86)
// The compare-based classifiers: each byte value of tables A and B is
// compared for, at the byte itself or at the byte after it. `Eq` gives the
// mask of the bytes at offset 0 or 1 that equal a value; the keyword starts
// come from the caller.
template <class Eq>
__attribute__((always_inline)) inline void classifyByValue(Eq eq, std::uint64_t starts,
                                                           BlockMasks& out) {
    RawMasks r{};
    const std::uint64_t blank = eq(0, ' ') | eq(0, '\t');
    r.ret = eq(0, '\r');
    r.lineFeed = eq(0, '\n');
    r.open = eq(0, '(');
    r.close = eq(0, ')');
    const std::uint64_t colon = eq(0, ':');
    const std::uint64_t semicolon = eq(0, ';');
    r.punct = r.open | r.close | semicolon | eq(0, ',');
    r.star = eq(0, '*');
    r.slash = eq(0, '/');
    const std::uint64_t openBrace = eq(0, '{');
    r.always = eq(0, '"') | eq(0, '\'') | openBrace | eq(0, '}');
    r.andOr = eq(0, '&') | eq(0, '|');
    r.notSolid = blank | r.ret | r.lineFeed | openBrace;
    r.lead = blank | r.lineFeed | r.open | r.close | colon | semicolon;
    r.stopper = r.close | colon | semicolon | openBrace;
    r.notCode = r.notSolid | r.punct | r.always | r.star | r.slash;
    r.nextStar = eq(1, '*');
    r.nextSlash = eq(1, '/');
    r.nextAndOr = eq(1, '&') | eq(1, '|');
    r.starts = starts;
    finish(r, out);
}

std::uint64_t findSse2(const unsigned char* p, const ByteSet& set) {
    __m128i x[4];
    for (int part = 0; part < 4; ++part) {
        x[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    }
    __m128i hit[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                      _mm_setzero_si128()};
    for (unsigned v = 0; v < set.count; ++v) {
        const __m128i c = _mm_set1_epi8(static_cast<char>(set.values[v]));
        for (int part = 0; part < 4; ++part) {
            hit[part] = _mm_or_si128(hit[part], _mm_cmpeq_epi8(x[part], c));
        }
    }
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
        bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit[part])))
                << (16 * part);
    }
    return bits;
}

void classifySse2(const unsigned char* p, BlockMasks& out) {
    __m128i x[3][4]; // the bytes at offsets 0 and 1, and those at 1 without their top bit
    for (int offset = 0; offset < 2; ++offset) {
        for (int part = 0; part < 4; ++part) {
            x[offset][part] =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset + 16 * part));
        }
    }
    const auto eq = [&x](int offset, char value) {
        const __m128i c = _mm_set1_epi8(value);
        std::uint64_t bits = 0;
        for (int part = 0; part < 4; ++part) {
            const auto m =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x[offset][part], c)));
            bits |= static_cast<std::uint64_t>(m) << (16 * part);
        }
        return bits;
    };
    // SSE2 has no byte shuffle to look the keyword tables up by halves: the
    // bytes before a keyword's first letter are found by comparing, and
    // only those few are looked up in the tables.
    // (A byte of 128 and above counts as the byte 128 below it.)
    const __m128i low7 = _mm_set1_epi8(0x7f);
    for (int part = 0; part < 4; ++part) {
        x[2][part] = _mm_and_si128(x[1][part], low7);
    }
    std::uint64_t starts = 0;
    for (std::uint64_t first = eq(2, 'i') | eq(2, 'w') | eq(2, 'f') | eq(2, 'c') | eq(2, 's') |
                               eq(2, 'e') | eq(2, 'n');
         first != 0; first &= first - 1) {
        const auto k = static_cast<unsigned>(__builtin_ctzll(first));
        if (keywordMayFollow(p, k)) {
            starts |= std::uint64_t{1} << k;
        }
    }
    classifyByValue(eq, starts, out);
}

// Compiled for AVX2 as a whole, the comparisons included.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
struct Avx2Eq {
    __m256i x[2][2];
    std::uint64_t operator()(int offset, char value) const {
        const __m256i c = _mm256_set1_epi8(value);
        const auto lo =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x[offset][0], c)));
        const auto hi =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x[offset][1], c)));
        return lo | (static_cast<std::uint64_t>(hi) << 32);
    }
};

// A table of sixteen entries in both 16-byte lanes, as the byte shuffle
// looks up within a lane.
inline __m256i bothLanes(const std::array<unsigned char, 16>& table) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// For 32 bytes, the flags that the entry of the low half's table and that of
// the high half's table have in common.
inline __m256i byHalves(__m256i x, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble));
    const __m256i highs =
        _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    return _mm256_and_si256(lows, highs);
}

// Bit k set where byte k of the 32 is not zero.
inline std::uint32_t nonZero(__m256i flags) {
    const __m256i none = _mm256_cmpeq_epi8(flags, _mm256_setzero_si256());
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

inline __m256i load32(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

std::uint64_t findAvx2(const unsigned char* p, const ByteSet& set) {
    const __m256i low = bothLanes(set.low);
    const __m256i high = bothLanes(set.high);
    return nonZero(byHalves(load32(p), low, high)) |
           (static_cast<std::uint64_t>(nonZero(byHalves(load32(p + 32), low, high))) << 32);
}

// Bit k set where the bytes after byte k may begin a keyword: each offset's
// flags looked up by the bytes' halves, for both 32-byte halves of the block.
std::uint64_t startsAvx2(const unsigned char* p) {
    __m256i flags[2] = {_mm256_set1_epi8(-1), _mm256_set1_epi8(-1)};
    for (unsigned k = 0; k < 4; ++k) {
        const __m256i low = bothLanes(kKeywordHalves.low[k]);
        const __m256i high = bothLanes(kKeywordHalves.high[k]);
        for (unsigned part = 0; part < 2; ++part) {
            flags[part] =
                _mm256_and_si256(flags[part], byHalves(load32(p + 1 + k + 32 * part), low, high));
        }
    }
    return nonZero(flags[0]) | (static_cast<std::uint64_t>(nonZero(flags[1])) << 32);
}

void classifyAvx2(const unsigned char* p, BlockMasks& out) {
    Avx2Eq eq;
    for (int offset = 0; offset < 2; ++offset) {
        for (int part = 0; part < 2; ++part) {
            eq.x[offset][part] = load32(p + offset + 32 * part);
        }
    }
    classifyByValue(eq, startsAvx2(p), out);
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// AVX-512 with byte permutes and GFNI: each table is looked up for 64 bytes
// at once.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi,gfni"))),          \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi,gfni")
#endif
struct Lookup {
    __m512i low;  // entries 0-63
    __m512i high; // entries 64-127
    explicit Lookup(const Table& t)
        : low(_mm512_loadu_si512(t.data())), high(_mm512_loadu_si512(t.data() + 64)) {}
    // Bytes of 128 and above get no flags (tables A and B).
    __m512i operator()(__m512i x) const {
        return _mm512_maskz_permutex2var_epi8(~_mm512_movepi8_mask(x), low, x, high);
    }
    // Bytes of 128 and above get the flags of the byte 128 below them, as
    // in the keyword tables (F to I).
    __m512i wrapped(__m512i x) const { return _mm512_permutex2var_epi8(low, x, high); }
};

// The tables repeated in each 16-byte lane; a masked broadcast, since the
// plain one leaves GCC 12 warning of an uninitialised value in its header.
inline __m512i laneTable(const std::array<unsigned char, 16>& table) {
    return _mm512_maskz_broadcast_i32x4(
        0xffff, _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

std::uint64_t findAvx512(const unsigned char* p, const ByteSet& set) {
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

inline __m512i byteConstants(const std::array<unsigned char, 64>& bytes) {
    return _mm512_loadu_si512(bytes.data());
}

// Byte k of the result is byte index[k] of x; the masked form, as the plain
// one leaves GCC 12 warning of an uninitialised value in its header.
inline __m512i permute(__m512i index, __m512i x) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, x);
}

inline FlagMasks flagMasks(__m512i flags) {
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

void classifyAvx512(const unsigned char* p, BlockMasks& out) {
    // Plain locals: the compiler reads the tables straight from the constant
    // data, where function-local statics would cost a guard check each per block.
    const Lookup a(kTableA), b(kTableB), f(kTableF), g(kTableG), h(kTableH), i(kTableI);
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
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

std::atomic<Classifier> g_chosen{nullptr};
std::atomic<SetFinder> g_chosenFinder{nullptr};

} // namespace

bool simdLevelAvailable(SimdLevel level) {
    switch (level) {
    case SimdLevel::Portable: return true;
#if defined(TARNEL_X86)
    case SimdLevel::Sse2: return __builtin_cpu_supports("sse2") != 0;
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2") != 0;
    case SimdLevel::Avx512:
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512vbmi") != 0 && __builtin_cpu_supports("gfni") != 0;
#else
    default: return false;
#endif
    }
    return false;
}

namespace {

// One function of each level; the portable one stands in for the levels
// this build has no code for.
template <typename F> struct ByLevel {
    F portable, sse2, avx2, avx512;

    F operator()(SimdLevel level) const {
        if (!simdLevelAvailable(level)) {
            return portable;
        }
        switch (level) {
        case SimdLevel::Sse2: return sse2;
        case SimdLevel::Avx2: return avx2;
        case SimdLevel::Avx512: return avx512;
        default: return portable;
        }
    }

    // The one chosen before, or that of the best level.
    F active(std::atomic<F>& chosen) const {
        F f = chosen.load(std::memory_order_relaxed);
        if (f == nullptr) {
            f = (*this)(bestSimdLevel());
            chosen.store(f, std::memory_order_relaxed);
        }
        return f;
    }
};

#if defined(TARNEL_X86)
constexpr ByLevel<Classifier> kClassifiers{classifyPortable, classifySse2, classifyAvx2,
                                           classifyAvx512};
constexpr ByLevel<SetFinder> kSetFinders{findPortable, findSse2, findAvx2, findAvx512};
#else
constexpr ByLevel<Classifier> kClassifiers{classifyPortable, classifyPortable, classifyPortable,
                                           classifyPortable};
constexpr ByLevel<SetFinder> kSetFinders{findPortable, findPortable, findPortable, findPortable};
#endif

} // namespace

Classifier classifierFor(SimdLevel level) {
    return kClassifiers(level);
}

SetFinder setFinderFor(SimdLevel level) {
    return kSetFinders(level);
}

SimdLevel bestSimdLevel() {
    for (SimdLevel level : {SimdLevel::Avx512, SimdLevel::Avx2, SimdLevel::Sse2}) {
        if (simdLevelAvailable(level)) {
            return level;
        }
    }
    return SimdLevel::Portable;
}

Classifier activeClassifier() {
    return kClassifiers.active(g_chosen);
}

SetFinder activeSetFinder() {
    return kSetFinders.active(g_chosenFinder);
}

void setSimdLevel(SimdLevel level) {
    g_chosen.store(classifierFor(level), std::memory_order_relaxed);
    g_chosenFinder.store(setFinderFor(level), std::memory_order_relaxed);
}

} // namespace tarnel
