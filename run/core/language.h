// The language a file is analysed in: one language for every file, or chosen
// per file from the extension lists of the three languages.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tarnel.h"

namespace kestrum {

// The language files are analysed in: one of the library's languages for
// every file, or each file's language chosen by its extension. The value is
// what the setting "CurrLanguage" stores; the languages' values are the
// library's codes, so a language mode below kLanguageCount is passed to the
// analyzer as it is.
enum LanguageMode : int {
    LangModeCpp = mtrc_lang_cpp,
    LangModeC = mtrc_lang_c,
    LangModeVb = mtrc_lang_vb,
    LangModeByExtension = 3,
};

// The number of the library's languages, and of the per-language tables.
inline constexpr int kLanguageCount = LangModeVb + 1;
static_assert(LangModeCpp == 0 && LangModeC == 1 && LangModeByExtension >= kLanguageCount,
              "the languages are the codes 0 to kLanguageCount - 1, and a stored mode of 3 "
              "means by extension");

// True for the modes that are one language for every file.
constexpr bool isLanguage(int mode) {
    return mode >= 0 && mode < kLanguageCount;
}

// The extension lists written on first use when all three stored lists are
// empty (by-extension mode of a run).
inline constexpr const char* kFirstUseCExts = "C";
inline constexpr const char* kFirstUseCppExts = "CPP;HPP;H";
inline constexpr const char* kFirstUseVbExts = "BAS;FRM";

// True when all three stored lists are empty, so the first-use lists above
// must be written (and used) in their place.
bool needsFirstUseExts(std::string_view cExts, std::string_view cppExts, std::string_view vbExts);

// The by-extension tables: for each language, by its code, its extensions,
// upper case with a leading dot, and the code of a file that matches none.
struct LanguageTables {
    std::array<std::vector<std::string>, kLanguageCount> exts;
    int defaultLanguage = LangModeCpp;
};

// Splits the three lists with the library's extension splitter. An empty list
// gives one lone dot, which matches only paths that end with a dot.
LanguageTables makeLanguageTables(std::string_view cppExts, std::string_view cExts,
                                  std::string_view vbExts, int defaultLanguage);

// The analyzer code of `path`: the mode itself when it is one language;
// otherwise the code of the last extension that ends the path (upper-cased)
// in the order C++, C, Visual Basic, or the default language when none does.
int chooseLanguage(int mode, const LanguageTables& tables, std::string_view path);

// A short name of an analyzer code: "cpp", "c" or "vb" (other codes are
// analysed as C++ and named "cpp"). The command line's words and JSON use them.
const char* languageName(int code);

} // namespace kestrum
