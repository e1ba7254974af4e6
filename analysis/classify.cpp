// Byte classification, 64 bytes at a time.
//
// What a byte is to the analyzer is written down once, as flags per byte
// value (the tables of classify_impl.h). The portable classifier reads the
// tables byte by byte. The AVX-512 one looks them up sixty-four bytes at a time and turns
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

#include "classify_impl.h"

namespace tarnel {
namespace {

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

#endif

// The level in use, which picks the classifier, the set finder and the
// analyzer's build of its pass: a SimdLevel this processor runs; -1 until
// one is chosen.
std::atomic<int> g_chosenLevel{-1};

} // namespace

bool simdLevelAvailable(SimdLevel level) {
    switch (level) {
    case SimdLevel::Portable: return true;
#if defined(TARNEL_X86)
    case SimdLevel::Sse2: return __builtin_cpu_supports("sse2") != 0;
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2") != 0;
    case SimdLevel::Avx512:
        // The analyzer's pass for this level is also built with the population
        // count and bit manipulation instructions that come with these.
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512vbmi") != 0 && __builtin_cpu_supports("gfni") != 0 &&
               __builtin_cpu_supports("popcnt") != 0 && __builtin_cpu_supports("bmi") != 0 &&
               __builtin_cpu_supports("bmi2") != 0;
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
        return at(simdLevelAvailable(level) ? level : SimdLevel::Portable);
    }

    // The function of a level this processor runs.
    F at(SimdLevel level) const {
        switch (level) {
        case SimdLevel::Sse2: return sse2;
        case SimdLevel::Avx2: return avx2;
        case SimdLevel::Avx512: return avx512;
        default: return portable;
        }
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
    return kClassifiers.at(activeSimdLevel());
}

SetFinder activeSetFinder() {
    return kSetFinders.at(activeSimdLevel());
}

void setSimdLevel(SimdLevel level) {
    g_chosenLevel.store(static_cast<int>(simdLevelAvailable(level) ? level : SimdLevel::Portable),
                        std::memory_order_relaxed);
}

SimdLevel activeSimdLevel() {
    int level = g_chosenLevel.load(std::memory_order_relaxed);
    if (level < 0) {
        level = static_cast<int>(bestSimdLevel());
        g_chosenLevel.store(level, std::memory_order_relaxed);
    }
    return static_cast<SimdLevel>(level);
}

} // namespace tarnel
