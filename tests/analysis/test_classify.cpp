// The 64-byte classifiers: what the masks mean, and every vector implementation
// the processor runs gives exactly the masks of the portable one.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "classify.h"

namespace {

using tarnel::BlockMasks;
using tarnel::SimdLevel;

// The bytes a classifier reads: the block and the four bytes after it, padded with 'x'.
using Bytes = std::array<unsigned char, tarnel::kClassifiedBytes>;

// Builds the bytes a classifier reads: the text is copied from byte 0 and cut at kClassifiedBytes,
// and every byte after it is 'x', so a case's text is followed by letters rather than by NUL. For
// example "a|b" fills bytes 0 to 2 and leaves 'x' from byte 3 on.
Bytes block(const std::string& text) {
    Bytes out{};
    out.fill('x');
    for (std::size_t k = 0; k < text.size() && k < out.size(); ++k) {
        out[k] = static_cast<unsigned char>(text[k]);
    }
    return out;
}

// The masks start zeroed, so a field the classifier does not set reads as 0 in the comparisons
// below.
BlockMasks classify(tarnel::Classifier c, const Bytes& bytes) {
    BlockMasks m{};
    c(bytes.data(), m);
    return m;
}

// Lists the set bits from low to high, bit k standing for byte k of the block: the mask 0b1010
// gives {1, 3}.
std::vector<unsigned> positions(std::uint64_t mask) {
    std::vector<unsigned> out;
    for (unsigned k = 0; k < 64; ++k) {
        if ((mask >> k) & 1) {
            out.push_back(k);
        }
    }
    return out;
}

// One stop case: the text at the block's start and the byte offsets where the stops mask must have
// a bit. The name becomes the test's name through the lambda of the instantiation, so it must be
// unique and hold only letters, digits and underscores.
struct StopCase {
    const char* name;
    std::string text;
    std::vector<unsigned> stops;
};

class StopMasks : public ::testing::TestWithParam<StopCase> {};

// Only the portable classifier is checked against the cases; the vector levels are held to it by
// VectorClassifiers, so these cases fix what a stop means at every level.
TEST_P(StopMasks, portable_classifier_stops_where_a_rule_must_run) {
    const StopCase& c = GetParam();
    const BlockMasks m = classify(tarnel::classifierFor(SimdLevel::Portable), block(c.text));
    EXPECT_EQ(positions(m.stops), c.stops) << c.text;
}

// The last three cases start their text at byte 63, so a keyword or comment mark runs into the
// four bytes after the block and its stop lands on byte 63. In the "if" case the explicit length
// keeps the NUL after "if", which ends the word as the buffer's end would.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopMasks,
    ::testing::Values(
        StopCase{"plain_code", "int_value = other + 1", {}},
        StopCase{"quotes_and_braces", "a\"b'c{d}e", {1, 3, 5, 7}},
        StopCase{"bar_is_not_a_brace", "a|b", {}},
        StopCase{"comment_marks", "a/*b*/c//d", {1, 4, 7}},
        StopCase{"lone_slash_and_star", "a/b*c", {}},
        StopCase{"byte_before_a_keyword", " if(x) while", {0, 6}},
        StopCase{"keyword_after_paren_semicolon_colon_and_line_feed",
                 "(for ;case:class\nstruct",
                 {0, 5, 10, 16}},
        StopCase{"four_byte_prefixes_of_every_keyword",
                 " interfac;extern namespac structur:clas(case(whil(for)",
                 {0, 9, 16, 25, 34, 39, 44, 49}},
        StopCase{"if_and_for_stop_only_before_a_byte_that_may_end_them",
                 " if( if\tfor)ifs fort iff for\n",
                 {0, 4, 7, 24}},
        StopCase{"words_that_share_two_or_three_letters_do_not_stop",
                 " int static inline strlen whi form call exit nam",
                 {}},
        StopCase{"words_that_begin_no_keyword", " char x=while", {}},
        StopCase{"keyword_in_the_four_bytes_after_the_block", std::string(63, 'x') + " whil", {63}},
        StopCase{
            "if_ended_by_the_buffer_end", std::string(63, 'x') + std::string(" if\0", 4), {63}},
        StopCase{"comment_mark_split_by_the_block_end", std::string(63, 'x') + "/*", {63}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// One block checks every mask at once. Its bytes are a0 space1 b2 ;3 CR4 LF5 *6 /7 (8 &9 &10 )11
// |12 {13 :14. So the opens, closes and pairs masks mark "(", ")" and the first "&" of "&&", and
// the stoppers mark ; ) { and :.
TEST(BlockMasks, masks_mean_what_the_line_counting_and_the_brace_rules_need) {
    const BlockMasks m =
        classify(tarnel::classifierFor(SimdLevel::Portable), block("a b;\r\n*/(&&)|{:"));
    // Bits 0 to 14: the 'x' padding counts as code and solid, so those masks are compared only
    // over the written bytes.
    const std::uint64_t text = 0x7FFF; // the fifteen bytes above, not the padding
    EXPECT_EQ(positions(m.lineFeeds), (std::vector<unsigned>{5}));
    EXPECT_EQ(positions(m.returns), (std::vector<unsigned>{4}));
    EXPECT_EQ(positions(m.commentMarks), (std::vector<unsigned>{6})); // "*/"
    // Blanks, line breaks, punctuation, braces, "*" and "/" never make a line
    // code; a colon does, and is no punctuation.
    EXPECT_EQ(positions(m.code & text), (std::vector<unsigned>{0, 2, 9, 10, 12, 14}));
    EXPECT_EQ(positions(m.punct & text), (std::vector<unsigned>{3, 8, 11}));
    // What an opening brace looks back for: the last byte that is no
    // whitespace and no "{", and the last of ) ; : {.
    EXPECT_EQ(positions(m.solid & text),
              (std::vector<unsigned>{0, 2, 3, 6, 7, 8, 9, 10, 11, 12, 14}));
    EXPECT_EQ(positions(m.stoppers & text), (std::vector<unsigned>{3, 11, 13, 14}));
    EXPECT_EQ(positions(m.opens), (std::vector<unsigned>{8}));
    EXPECT_EQ(positions(m.closes), (std::vector<unsigned>{11}));
    EXPECT_EQ(positions(m.pairs), (std::vector<unsigned>{9}));
}

// Compares the thirteen named masks one by one, so a mask added to BlockMasks is checked only once
// it gets a line here.
void expectSameMasks(const BlockMasks& a, const BlockMasks& b, const std::string& what) {
    EXPECT_EQ(a.stops, b.stops) << what;
    EXPECT_EQ(a.commentMarks, b.commentMarks) << what;
    EXPECT_EQ(a.lineFeeds, b.lineFeeds) << what;
    EXPECT_EQ(a.returns, b.returns) << what;
    EXPECT_EQ(a.code, b.code) << what;
    EXPECT_EQ(a.punct, b.punct) << what;
    EXPECT_EQ(a.solid, b.solid) << what;
    EXPECT_EQ(a.stoppers, b.stoppers) << what;
    EXPECT_EQ(a.opens, b.opens) << what;
    EXPECT_EQ(a.closes, b.closes) << what;
    EXPECT_EQ(a.pairs, b.pairs) << what;
    EXPECT_EQ(a.keywords, b.keywords) << what;
    EXPECT_EQ(a.wordStarts, b.wordStarts) << what;
}

// Each level the processor runs, against the portable code.
class VectorClassifiers : public ::testing::TestWithParam<SimdLevel> {
protected:
    // Skipping in SetUp keeps a processor that lacks the level from running its instructions,
    // while the test still passes.
    void SetUp() override {
        if (!tarnel::simdLevelAvailable(GetParam())) {
            GTEST_SKIP() << "this processor does not run the level";
        }
    }
};

TEST_P(VectorClassifiers, give_the_masks_of_the_portable_classifier) {
    const SimdLevel level = GetParam();
    const tarnel::Classifier portable = tarnel::classifierFor(SimdLevel::Portable);
    const tarnel::Classifier vector = tarnel::classifierFor(level);
    // Every byte value at every position, the four bytes after the block included,
    // in front of each neighbour that changes what a byte means, and within
    // the first bytes of each keyword.
    for (const std::string neighbour :
         {"x", " ", "/", "*", "&", "f", "n", " if ", " for ", " interface", " while", " case",
          " class", " struct", " extern", " namespace"}) {
        // The neighbour is repeated until it covers the classified bytes; block() cuts off
        // whatever is longer.
        std::string filler;
        while (filler.size() < tarnel::kClassifiedBytes) {
            filler += neighbour;
        }
        for (unsigned pos = 0; pos < tarnel::kClassifiedBytes; ++pos) {
            for (int value = 0; value < 256; ++value) {
                Bytes bytes = block(filler);
                bytes[pos] = static_cast<unsigned char>(value);
                const BlockMasks a = classify(portable, bytes);
                const BlockMasks b = classify(vector, bytes);
                // Five masks are compared first only to pick the message: at the first difference
                // every mask is reported with the byte, its position and the neighbour, and the
                // test stops rather than report thousands of failures.
                if (a.stops != b.stops || a.commentMarks != b.commentMarks || a.code != b.code ||
                    a.pairs != b.pairs || a.wordStarts != b.wordStarts) {
                    expectSameMasks(a, b,
                                    "byte " + std::to_string(value) + " at " + std::to_string(pos) +
                                        " among '" + neighbour + "'");
                    return;
                }
                expectSameMasks(a, b, "byte value");
            }
        }
    }
    // Random blocks of the bytes that matter.
    std::mt19937 rng(64);
    static const char kBytes[] = " \t\r\n\"'():;,*/{}&|acefhilmnorstuwx=0\xff";
    // The index range is inclusive and sizeof counts the terminating NUL, so NUL is among the
    // bytes picked as well.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
    // The fixed seed makes every run draw the same 20000 blocks, so a failing block comes back on
    // the next run.
    for (int i = 0; i < 20000; ++i) {
        Bytes bytes{};
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(kBytes[pick(rng)]);
        }
        expectSameMasks(classify(portable, bytes), classify(vector, bytes), "random block");
        // Stops at the first random block that differs, for the same reason as above.
        if (HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, VectorClassifiers,
                         ::testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         [](const ::testing::TestParamInfo<SimdLevel>& info) {
                             switch (info.param) {
                             case SimdLevel::Sse2: return std::string("sse2");
                             case SimdLevel::Avx2: return std::string("avx2");
                             case SimdLevel::Avx512: return std::string("avx512");
                             default: return std::string("portable");
                             }
                         });

// A set finder gives a 64-bit mask with bit k set when byte k of the 64 is in the set; the vector
// finder must give the portable finder's mask for each set and byte.
TEST_P(VectorClassifiers, find_the_bytes_of_a_set_as_the_portable_finder) {
    const SimdLevel level = GetParam();
    const tarnel::SetFinder portable = tarnel::setFinderFor(SimdLevel::Portable);
    const tarnel::SetFinder vector = tarnel::setFinderFor(level);
    // One value, NUL among others, and eight values with bytes above 127.
    static constexpr tarnel::ByteSet kSets[] = {
        tarnel::makeByteSet("("),
        tarnel::makeByteSet(std::string_view(":;{}/\0o", 7)),
        tarnel::makeByteSet("\x80\xff \t;\n()"),
    };
    // The background is either 'x', which none of the three sets holds, or the set's first value,
    // so the changed byte is checked among bytes outside the set and among bytes inside it.
    for (const tarnel::ByteSet& set : kSets) {
        // Every byte value at every position of the 64, among bytes of the
        // set and among others.
        for (const unsigned char fill : {static_cast<unsigned char>('x'), set.values[0]}) {
            for (unsigned pos = 0; pos < 64; ++pos) {
                for (int value = 0; value < 256; ++value) {
                    std::array<unsigned char, 64> bytes{};
                    bytes.fill(fill);
                    bytes[pos] = static_cast<unsigned char>(value);
                    const std::uint64_t a = portable(bytes.data(), set);
                    ASSERT_EQ(a, vector(bytes.data(), set))
                        << "byte " << value << " at " << pos << " among " << int{fill};
                    // Also checks the changed byte's bit against the set's own table, so the two
                    // finders cannot agree on a wrong answer.
                    ASSERT_EQ((a >> pos) & 1, set.has[bytes[pos]] ? 1u : 0u);
                }
            }
        }
    }
}

// The portable level and the best level are always available; for a level the processor lacks,
// both factories must hand back the portable functions themselves, compared as pointers.
TEST(SimdLevels, unavailable_level_falls_back_to_the_portable_classifier) {
    EXPECT_TRUE(tarnel::simdLevelAvailable(SimdLevel::Portable));
    EXPECT_TRUE(tarnel::simdLevelAvailable(tarnel::bestSimdLevel()));
    for (auto level : {SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (!tarnel::simdLevelAvailable(level)) {
            EXPECT_EQ(tarnel::classifierFor(level), tarnel::classifierFor(SimdLevel::Portable));
            EXPECT_EQ(tarnel::setFinderFor(level), tarnel::setFinderFor(SimdLevel::Portable));
        }
    }
}

// The analyzer picks its AVX-512 pass by the level in use, so the level must
// follow every choice, and never name one the processor does not run.
TEST(SimdLevels, level_in_use_follows_the_choice) {
    // Asking for a level the processor lacks must leave the portable level in use, and the active
    // classifier must be the one classifierFor gives for that level.
    for (auto level : {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
        tarnel::setSimdLevel(level);
        const SimdLevel expected = tarnel::simdLevelAvailable(level) ? level : SimdLevel::Portable;
        EXPECT_EQ(tarnel::activeSimdLevel(), expected) << static_cast<int>(level);
        EXPECT_EQ(tarnel::activeClassifier(), tarnel::classifierFor(expected));
    }
    // The level in use is set for the whole process, so the best level is put back for the tests
    // that run after this one.
    tarnel::setSimdLevel(tarnel::bestSimdLevel());
    EXPECT_EQ(tarnel::activeSimdLevel(), tarnel::bestSimdLevel());
}

} // namespace
