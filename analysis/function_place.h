// Where a function stands in its file: an internal interface of the library
// for the command line and the desktop program, beside the exported records.
//
// Every function record the C/C++ analyzer returns is allocated as a
// FunctionRecord: the exported record first, then the line its header stands
// on. The exported record keeps its layout, so callers that only know
// mtrc_func are not affected; callers that include this header read the start
// line with functionStartLine. The records of one result are made together in
// one block (the records in chunks, the names in one array), so function
// records are released only with mtrc_code_Release, never one by one.
//
// While it runs, the analyzer keeps the functions in a table (FoundFunctions)
// rather than as records: chunks of counts and one array of names, instead of
// two allocations a function. The exported call turns the table into records
// at the end; the command line, which links the library's objects, takes the
// table itself through analyzeFileFunctions.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "filelayer.h"
#include "tarnel.h"

namespace tarnel {

struct FunctionBlock;

struct FunctionRecord : mtrc_func {
    // 1-based number of the function's header line: the line of its opening
    // brace, or the line before it when a line break separates the parameter
    // list from the brace (the line the function's line counts start after).
    int startLine;
    // The block the record was made in, or null for a record made alone (with
    // new, its name with new[]).
    FunctionBlock* block = nullptr;
};

inline int functionStartLine(const mtrc_func* record) {
    return static_cast<const FunctionRecord*>(record)->startLine;
}

// Releases a list of function records with their names and blocks.
void releaseFunctionList(mtrc_func* list);

// The counts of one function, as its record holds them, with its name kept
// in the table's block of names.
struct FunctionFacts {
    std::size_t nameStart = 0;
    std::size_t nameLength = 0;
    int startLine = 0;
    int lines = 0;
    int comments = 0;
    int blanks = 0;
    int effective = 0;
    int cc = 0;
};

// A growing array of function counts kept in chunks of a fixed size: it
// never holds twice what it needs, as a doubling array can, and its chunks
// can be released one by one while they are turned into records. A chunk is
// left unwritten until its entries are added: most files fill a small part
// of their first one, and clearing it whole would cost more than the rest of
// the table.
class FunctionFactsList {
public:
    static constexpr std::size_t kChunk = 1024;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    FunctionFacts& operator[](std::size_t i) { return *entry(i); }
    const FunctionFacts& operator[](std::size_t i) const { return *entry(i); }
    void push_back(const FunctionFacts& facts) {
        const std::size_t chunk = size_ / kChunk;
        if (size_ % kChunk == 0) {
            // A chunk kept by clear is filled again; one released is made anew.
            if (chunk == chunks_.size())
                chunks_.push_back(std::make_unique_for_overwrite<Slot[]>(kChunk));
            else if (!chunks_[chunk])
                chunks_[chunk] = std::make_unique_for_overwrite<Slot[]>(kChunk);
        }
        ::new (static_cast<void*>(chunks_[chunk][size_ % kChunk].bytes)) FunctionFacts(facts);
        ++size_;
    }
    // Releases the chunk that holds entry i; the entries in it are gone.
    void releaseChunkOf(std::size_t i) { chunks_[i / kChunk].reset(); }
    // Empties the list and keeps its chunks for the entries to come.
    void clear() { size_ = 0; }

    class const_iterator {
    public:
        const_iterator(const FunctionFactsList& list, std::size_t i) : list_(&list), i_(i) {}
        const FunctionFacts& operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return i_ != other.i_; }

    private:
        const FunctionFactsList* list_;
        std::size_t i_;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size_}; }

private:
    // Room for one entry, made without writing to it.
    struct Slot {
        alignas(FunctionFacts) unsigned char bytes[sizeof(FunctionFacts)];
    };
    static_assert(std::is_trivially_copyable_v<FunctionFacts> &&
                  std::is_trivially_destructible_v<FunctionFacts>);

    FunctionFacts* entry(std::size_t i) const {
        return std::launder(
            reinterpret_cast<FunctionFacts*>(chunks_[i / kChunk][i % kChunk].bytes));
    }

    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::size_t size_ = 0;
};

// The functions of one file, top to bottom. Each name is kept with a NUL
// after it, so that the records can show the names where they are. The names
// are held in a vector, not a string, so that moving the table leaves views
// of its names valid.
struct FoundFunctions {
    FunctionFactsList functions;
    std::vector<char> names;

    std::string_view name(const FunctionFacts& f) const {
        return {names.data() + f.nameStart, f.nameLength};
    }

    // Adds a function named `name` (copied) with its counts still 0 and
    // returns its index.
    std::size_t add(std::string_view name);

    // Empties the table and keeps its room, for a caller that analyses one
    // file after another with the same table.
    void clear() {
        functions.clear();
        names.clear();
    }

    // The exported list: a record for each function, the last one first, all
    // made in one block that takes over the names. The table is empty after.
    mtrc_func* takeRecords();
};

// Analyses the file at `path` as mtrc_code_Analyze does with the function
// list asked for, but leaves the functions in `functions` and the record's
// list empty. Null when the file cannot be read (or memory runs out).
mtrc_lines* analyzeFileFunctions(const FileSystem& fs, const char* path, int language,
                                 FoundFunctions& functions);

} // namespace tarnel
