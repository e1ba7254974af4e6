#include "run/core/function_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "analysis/function_place.h"

namespace kestrum {

namespace {

constexpr const char* kTitles[kFunctionViewColumnCount] = {
    "File", "Line", "Function", "Lines", "Effective", "Comment", "Blank", "Complexity",
};

} // namespace

const char* functionColumnTitle(int column) {
    return column >= 0 && column < kFunctionViewColumnCount ? kTitles[column] : "";
}

void FunctionTable::clear() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_names.clear();
    m_names.shrink_to_fit();
    m_files.clear();
    m_files.shrink_to_fit();
}

void FunctionTable::addFile(std::string_view path, const mtrc_lines& result) {
    if (result.func_list == nullptr)
        return;
    const int file = static_cast<int>(m_files.size());
    m_files.emplace_back(path);
    // The list runs from the last function of the file to the first.
    const std::size_t first = m_entries.size();
    for (const mtrc_func* f = result.func_list; f != nullptr; f = f->next) {
        const std::size_t length = f->name != nullptr ? std::strlen(f->name) : 0;
        FunctionEntry e{};
        e.file = file;
        e.startLine = tarnel::functionStartLine(f);
        e.lines = f->lines;
        e.effective = f->effective;
        e.comments = f->comments;
        e.blanks = f->blanks;
        e.cc = f->cc;
        e.nameStart = static_cast<std::uint32_t>(m_names.size());
        e.nameLength = static_cast<std::uint32_t>(length);
        m_names.append(f->name != nullptr ? f->name : "", length);
        m_entries.push_back(e);
    }
    std::reverse(m_entries.begin() + static_cast<std::ptrdiff_t>(first), m_entries.end());
}

void FunctionTable::append(const FunctionTable& other) {
    const int firstFile = static_cast<int>(m_files.size());
    const auto nameBase = static_cast<std::uint32_t>(m_names.size());
    m_files.insert(m_files.end(), other.m_files.begin(), other.m_files.end());
    m_names += other.m_names;
    for (FunctionEntry e : other.m_entries) {
        e.file += firstFile;
        e.nameStart += nameBase;
        m_entries.push_back(e);
    }
}

int FunctionTable::numericValue(const FunctionEntry& e, int column) {
    switch (column) {
    case FnStartLine: return e.startLine;
    case FnLines: return e.lines;
    case FnEffective: return e.effective;
    case FnComment: return e.comments;
    case FnBlank: return e.blanks;
    case FnComplexity: return e.cc;
    default: return 0;
    }
}

std::vector<int> functionsAtLeast(const FunctionTable& table, int minimum) {
    std::vector<int> rows;
    rows.reserve(table.size());
    const auto& entries = table.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].cc >= minimum)
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

void sortFunctionRows(const FunctionTable& table, std::vector<int>& rows, int column,
                      bool descending) {
    const auto& entries = table.entries();
    // One 64-bit key per row: the sort then compares integers in one array,
    // which keeps it fast on a whole kernel tree. Rows with equal keys go by
    // `tiedLess` where the key does not decide the order alone, else keep
    // their order.
    auto sortByKey = [&](auto keyOf, auto tiedLess) {
        std::vector<std::pair<long long, int>> keyed;
        keyed.reserve(rows.size());
        for (int r : rows)
            keyed.emplace_back(keyOf(entries[r]), r);
        const auto less = [descending, &tiedLess](const auto& a, const auto& b) {
            if (a.first != b.first)
                return descending ? a.first > b.first : a.first < b.first;
            return descending ? tiedLess(b.second, a.second) : tiedLess(a.second, b.second);
        };
        std::stable_sort(keyed.begin(), keyed.end(), less);
        for (std::size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].second;
    };
    const auto keyDecides = [](int, int) { return false; };
    if (column == FnFile) {
        // Rank the paths once, then sort by (rank, header line).
        std::vector<int> byPath(table.fileCount());
        std::iota(byPath.begin(), byPath.end(), 0);
        std::sort(byPath.begin(), byPath.end(),
                  [&](int a, int b) { return table.filePath(a) < table.filePath(b); });
        std::vector<long long> rank(table.fileCount());
        for (std::size_t i = 0; i < byPath.size(); ++i)
            rank[byPath[i]] = static_cast<long long>(i);
        sortByKey(
            [&](const FunctionEntry& e) {
                return (rank[e.file] << 32) + static_cast<std::uint32_t>(e.startLine);
            },
            keyDecides);
        return;
    }
    if (column == FnName) {
        // The first eight bytes of each name as one big-endian number (a
        // shorter name padded with zeros; its top bit flipped, so that the
        // signed key orders as the bytes do) order two names as the names
        // do wherever the numbers differ; only names that share those bytes
        // are compared whole, instead of every comparison reaching two
        // names scattered over the table.
        sortByKey(
            [&](const FunctionEntry& e) {
                const std::string_view name = table.name(e);
                std::uint64_t prefix = 0;
                for (std::size_t k = 0; k < 8; ++k) {
                    prefix = (prefix << 8) |
                             (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
                }
                return static_cast<long long>(prefix ^ (std::uint64_t{1} << 63));
            },
            [&](int a, int b) { return table.name(entries[a]) < table.name(entries[b]); });
        return;
    }
    sortByKey(
        [column](const FunctionEntry& e) {
            return static_cast<long long>(FunctionTable::numericValue(e, column));
        },
        keyDecides);
}

} // namespace kestrum
