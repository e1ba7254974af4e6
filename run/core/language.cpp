/*
 * Builds per-language extension tables from the three stored lists and picks each file's analyzer
 * code: either the fixed mode, or the language of the last table entry that ends the path.
 */
#include "run/core/language.h"

namespace kestrum {

bool needsFirstUseExts(std::string_view cExts, std::string_view cppExts, std::string_view vbExts) {
    return cExts.empty() && cppExts.empty() && vbExts.empty();
}

namespace {

std::vector<std::string> splitExts(std::string_view list) {
    // The splitter upper-cases its text in place, so it gets a copy.
    std::string text(list);
    int count = 0;
    // The library allocates the array; each string is moved out of it before mtrc_file_ReleaseExts
    // frees it.
    std::string* array = mtrc_file_ExtractExts(text.data(), count);
    std::vector<std::string> exts;
    if (array) {
        exts.reserve(count > 0 ? count : 0);
        for (int i = 0; i < count; ++i)
            exts.push_back(std::move(array[i]));
        mtrc_file_ReleaseExts(array);
    }
    return exts;
}

bool endsWithUpper(std::string_view path, const std::string& ext) {
    if (path.size() < ext.size())
        return false;
    const std::string_view tail = path.substr(path.size() - ext.size());
    // Only ASCII a to z in the path are upper-cased; the table entries are already upper case, so
    // ".c" in a path matches ".C".
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char ch = tail[i];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != ext[i])
            return false;
    }
    return true;
}

} // namespace

LanguageTables makeLanguageTables(std::string_view cppExts, std::string_view cExts,
                                  std::string_view vbExts, int defaultLanguage) {
    LanguageTables tables;
    tables.exts[LangModeCpp] = splitExts(cppExts);
    tables.exts[LangModeC] = splitExts(cExts);
    tables.exts[LangModeVb] = splitExts(vbExts);
    tables.defaultLanguage = defaultLanguage;
    return tables;
}

int chooseLanguage(int mode, const LanguageTables& tables, std::string_view path) {
    if (isLanguage(mode))
        return mode;
    int language = tables.defaultLanguage;
    // Later matches overwrite earlier ones: if ".H" were in both the C++ and the C lists, "a.h"
    // would get C, since the C list is checked after C++.
    for (int code = 0; code < kLanguageCount; ++code)
        for (const std::string& ext : tables.exts[code])
            if (endsWithUpper(path, ext))
                language = code;
    return language;
}

const char* languageName(int code) {
    static constexpr const char* kNames[kLanguageCount] = {"cpp", "c", "vb"};
    // Codes outside 0 to kLanguageCount - 1 fall back to the C++ name.
    return isLanguage(code) ? kNames[code] : kNames[LangModeCpp];
}

} // namespace kestrum
