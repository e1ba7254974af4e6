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
    // One 64-bit key per row where the column allows it: the sort then
    // compares integers only, which keeps it fast on a whole kernel tree.
    auto sortByKey = [&](auto keyOf) {
        std::vector<std::pair<long long, int>> keyed;
        keyed.reserve(rows.size());
        for (int r : rows)
            keyed.emplace_back(keyOf(entries[r]), r);
        const auto less = [descending](const auto& a, const auto& b) {
            return descending ? a.first > b.first : a.first < b.first;
        };
        std::stable_sort(keyed.begin(), keyed.end(), less);
        for (std::size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].second;
    };
    if (column == FnFile) {
        // Rank the paths once, then sort by (rank, header line).
        std::vector<int> byPath(table.fileCount());
        std::iota(byPath.begin(), byPath.end(), 0);
        std::sort(byPath.begin(), byPath.end(),
                  [&](int a, int b) { return table.filePath(a) < table.filePath(b); });
        std::vector<long long> rank(table.fileCount());
        for (std::size_t i = 0; i < byPath.size(); ++i)
            rank[byPath[i]] = static_cast<long long>(i);
        sortByKey([&](const FunctionEntry& e) {
            return (rank[e.file] << 32) + static_cast<std::uint32_t>(e.startLine);
        });
        return;
    }
    if (column == FnName) {
        // The first eight bytes of each name as one big-endian number (a
        // shorter name padded with zeros) order two names as the names do
        // wherever the numbers differ; only names that share those bytes
        // are compared whole. The sort then mostly compares integers in one
        // array instead of reaching two names, scattered over the table,
        // for every comparison.
        struct Keyed {
            std::uint64_t prefix;
            int row;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(rows.size());
        for (int r : rows) {
            const std::string_view name = table.name(entries[r]);
            std::uint64_t prefix = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                prefix =
                    (prefix << 8) | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
            }
            keyed.push_back({prefix, r});
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            if (a.prefix != b.prefix)
                return descending ? b.prefix < a.prefix : a.prefix < b.prefix;
            const std::string_view x = table.name(entries[a.row]);
            const std::string_view y = table.name(entries[b.row]);
            return descending ? y < x : x < y;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].row;
        return;
    }
    sortByKey([column](const FunctionEntry& e) {
        return static_cast<long long>(FunctionTable::numericValue(e, column));
    });
}

} // namespace kestrum
