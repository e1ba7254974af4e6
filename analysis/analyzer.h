// Internal interface of the source analyzers: they work on bytes in memory.
#pragma once

#include <cstddef>

#include "function_place.h"
#include "tarnel.h"

namespace tarnel {

// The language codes of mtrc_code_Analyze, by their names inside the library.
enum Language : int { LangCpp = mtrc_lang_cpp, LangC = mtrc_lang_c, LangVb = mtrc_lang_vb };

// Analyses `size` bytes at `data` as C++ (or C when cMode is set) and returns a
// new record; never null. The lists are built only when asked for.
mtrc_lines* analyzeCpp(const unsigned char* data, std::size_t size, bool cMode, bool wantFunctions,
                       bool wantClasses);

// The same, with the functions left in `functions` (top to bottom, when not
// null) instead of in the record's list, which stays empty.
mtrc_lines* analyzeCpp(const unsigned char* data, std::size_t size, bool cMode,
                       FoundFunctions* functions, bool wantClasses);

// Analyses `size` bytes at `data` as Visual Basic and returns a new record.
mtrc_lines* analyzeVb(const unsigned char* data, std::size_t size);

// Dispatches on the language code as mtrc_code_Analyze does: LangVb and LangC
// as named, every other value as C++.
mtrc_lines* analyzeBuffer(const unsigned char* data, std::size_t size, int language,
                          bool wantFunctions, bool wantClasses);

} // namespace tarnel
