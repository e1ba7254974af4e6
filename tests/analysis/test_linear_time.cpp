// Inputs that would make a backward walk or a forward scan quadratic: each is
// a few MiB, and ctest runs this program under a time limit about ten times
// what linear work needs (in the sanitizer build too), so a quadratic path
// coming back fails here instead of hanging a user's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "analyzer.h"
#include "crafted_inputs.h"
#include "names.h"

namespace {

constexpr std::size_t kSize = 4u << 20;

class LinearTime : public testing::TestWithParam<crafted::Input> {};

TEST_P(LinearTime, finishes_with_and_without_lists) {
    const std::string text = GetParam().make(kSize);
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (int language : {tarnel::LangCpp, tarnel::LangC}) {
        for (bool lists : {false, true}) {
            mtrc_lines* r = tarnel::analyzeBuffer(data, text.size(), language, lists, lists);
            ASSERT_NE(r, nullptr);
            // One line unless the input holds line feeds: the scan saw every byte.
            EXPECT_GE(r->lines, 1);
            mtrc_code_Release(r);
        }
    }
}

// The benchmark's inputs, each under its own name.
INSTANTIATE_TEST_SUITE_P(Crafted, LinearTime, testing::ValuesIn(crafted::kInputs),
                         [](const auto& info) { return std::string(info.param.id); });

// Names without word separators: every function's name would reach back to
// the start of the file and every class name on to its end. Smaller than the
// inputs above, since each of the many records keeps a name of the longest
// length kept.
TEST(LinearTime, names_without_separators_stay_bounded) {
    for (const std::string& text :
         {crafted::repeat(":x(){}", 256u << 10), crafted::repeat("(class(x{})", 256u << 10)}) {
        const auto* data = reinterpret_cast<const unsigned char*>(text.data());
        mtrc_lines* r = tarnel::analyzeBuffer(data, text.size(), tarnel::LangCpp, true, true);
        ASSERT_NE(r, nullptr);
        std::size_t longest = 0;
        for (const mtrc_func* f = r->func_list; f != nullptr; f = f->next) {
            longest = std::max(longest, std::string_view(f->name).size());
        }
        for (const mtrc_class* c = r->class_list; c != nullptr; c = c->next) {
            longest = std::max(longest, std::string_view(c->name).size());
        }
        EXPECT_EQ(longest, tarnel::kMaxNameLength);
        mtrc_code_Release(r);
    }
}

} // namespace
