// The exported functions of the library, the release functions and the
// language dispatch. The exported functions are thin: they pass the POSIX
// file layer to the internal functions, which the tests call with doubles.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "analyzer.h"
#include "extlist.h"
#include "function_place.h"
#include "search.h"

namespace tarnel {

mtrc_lines* analyzeBuffer(const unsigned char* data, std::size_t size, int language,
                          bool wantFunctions, bool wantClasses) {
    switch (language) {
    case LangVb: return analyzeVb(data, size);
    case LangC: return analyzeCpp(data, size, true, wantFunctions, wantClasses);
    default: return analyzeCpp(data, size, false, wantFunctions, wantClasses);
    }
}

namespace {

// Reads the file at `path` whole and hands its bytes to `analyze`. Null when
// the file cannot be read, or memory runs out. Files above 2 GiB are refused
// like files that cannot be held in memory: every count of the result is a
// 32-bit integer.
template <typename Analyze>
mtrc_lines* analyzeWholeFile(const FileSystem& fs, const char* path, Analyze analyze) {
    if (!path || !*path)
        return nullptr;
    WholeFile file(fs, path);
    if (!file.ok())
        return nullptr;
    try {
        return analyze(file.data(), file.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

mtrc_lines* analyzeFile(const FileSystem& fs, const char* path, int language, bool wantFunctions,
                        bool wantClasses) {
    return analyzeWholeFile(fs, path, [&](const unsigned char* data, std::size_t size) {
        return analyzeBuffer(data, size, language, wantFunctions, wantClasses);
    });
}

std::size_t FoundFunctions::add(std::string_view name) {
    FunctionFacts facts;
    facts.nameStart = names.size();
    facts.nameLength = name.size();
    names.insert(names.end(), name.begin(), name.end());
    names.push_back('\0');
    functions.push_back(facts);
    return functions.size() - 1;
}

// The records and names of one result, made and released together. The
// records are made a chunk at a time as the table's chunks go, so that the
// table and the records are never held whole at once.
struct FunctionBlock {
    std::vector<std::unique_ptr<FunctionRecord[]>> records;
    std::vector<char> names;
};

mtrc_func* FoundFunctions::takeRecords() {
    const std::size_t n = functions.size();
    if (n == 0)
        return nullptr;
    constexpr std::size_t kChunk = FunctionFactsList::kChunk;
    auto block = std::make_unique<FunctionBlock>();
    block->records.reserve((n + kChunk - 1) / kChunk);
    block->names = std::move(names);
    names = {};
    // Should memory run out on the way, the block goes with what it holds and
    // the analysis fails as a whole.
    FunctionRecord* previous = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kChunk == 0)
            block->records.push_back(std::make_unique<FunctionRecord[]>(std::min(kChunk, n - i)));
        const FunctionFacts& f = functions[i];
        FunctionRecord& record = block->records[i / kChunk][i % kChunk];
        record.name = block->names.data() + f.nameStart;
        record.lines = f.lines;
        record.comments = f.comments;
        record.blanks = f.blanks;
        record.effective = f.effective;
        record.cc = f.cc;
        record.startLine = f.startLine;
        record.next = previous;
        record.block = block.get();
        previous = &record;
        if (i % kChunk == kChunk - 1 || i + 1 == n)
            functions.releaseChunkOf(i);
    }
    functions = {};
    block.release();
    return previous;
}

void releaseFunctionList(mtrc_func* list) {
    // A block's records follow one another in its list: it goes once the walk
    // has left it.
    FunctionBlock* passed = nullptr;
    for (mtrc_func* f = list; f != nullptr;) {
        mtrc_func* next = f->next;
        auto* record = static_cast<FunctionRecord*>(f);
        if (record->block == nullptr) {
            delete[] record->name;
            delete record;
        } else if (record->block != passed) {
            delete passed;
            passed = record->block;
        }
        f = next;
    }
    delete passed;
}

mtrc_lines* analyzeFileFunctions(const FileSystem& fs, const char* path, int language,
                                 FoundFunctions& functions) {
    mtrc_lines* result =
        analyzeWholeFile(fs, path, [&](const unsigned char* data, std::size_t size) {
            return language == LangVb
                       ? analyzeVb(data, size)
                       : analyzeCpp(data, size, language == LangC, &functions, false);
        });
    if (result == nullptr)
        functions = {};
    return result;
}

} // namespace tarnel

mtrc_lines* mtrc_code_Analyze(char* path, int language, int wantFunctions, int wantClasses) {
    return tarnel::analyzeFile(tarnel::posixFileSystem(), path, language, wantFunctions != 0,
                               wantClasses != 0);
}

mtrc_search* mtrc_file_NewSearch(char* path, char* exts, int subdirs) {
    return new (std::nothrow) mtrc_search{path, exts, subdirs, 0, nullptr};
}

int mtrc_file_FindByExt(mtrc_search* search) {
    return tarnel::findByExt(tarnel::posixFileSystem(), search);
}

int mtrc_file_GetFromDSP(mtrc_search* search) {
    return tarnel::getFromDsp(tarnel::posixFileSystem(), search);
}

std::string* mtrc_file_ExtractExts(char* text, int& count) {
    count = 0;
    if (!text)
        return nullptr;
    try {
        const std::vector<std::string> pieces = tarnel::splitExtensions(text);
        auto* array = new std::string[pieces.size()];
        for (std::size_t i = 0; i < pieces.size(); ++i)
            array[i] = pieces[i];
        count = static_cast<int>(pieces.size());
        return array;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

long mtrc_file_GetSizeSum(mtrc_search* search) {
    if (!search || !search->files)
        return -1;
    long sum = 0;
    for (const FileRecord* record = search->files; record; record = record->next)
        sum += record->size;
    return sum;
}

int mtrc_file_DeleteSearch(mtrc_search* search) {
    if (!search)
        return 0;
    tarnel::releaseRecords(search->files);
    delete search;
    return 1;
}

void mtrc_code_Release(mtrc_lines* lines) {
    if (!lines)
        return;
    tarnel::releaseFunctionList(lines->func_list);
    for (mtrc_class* c = lines->class_list; c;) {
        mtrc_class* next = c->next;
        delete[] c->name;
        delete c;
        c = next;
    }
    delete lines;
}

void mtrc_file_ReleaseRecord(FileRecord* record) {
    if (!record)
        return;
    delete[] record->path;
    delete record;
}

void mtrc_file_ReleaseExts(std::string* exts) {
    delete[] exts;
}

CTarnel& CTarnel::operator=(const CTarnel&) = default;
