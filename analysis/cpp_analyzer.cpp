// The C and C++ analyzer: counts lines, functions, classes, structs and the
// cyclomatic complexity of a file in one pass over its bytes, without
// tokenizing or parsing.
//
// Each byte is handled by the first of these rules that fits (the order is
// part of the behaviour):
//  1. Tab, carriage return, space: nothing.
//  2. Line feed: the line end (below).
//  3. A quote (" or ') outside comments: the literal is skipped up to the same
//     quote not escaped by a single backslash, or up to (not including) the
//     next carriage return or line feed, or the end; the line holds code.
//  4. ( ) , ; mark the line as punctuation and clear the struct and extern
//     marks, in comments too.
//  5. "*/" closes a block comment, whatever the comment state; when the block
//     opened on this line, the line holds a closed comment.
//  6. "//" (C++ only) starts a line comment, also inside a block comment;
//     "/*" outside a line comment opens a block comment.
//  7. "{" outside comments: opening brace (below).
//  8. "}" outside comments: closing brace (below).
//  9. Any other byte outside comments marks the line as code; a keyword
//     standing there is acted on (the pass's keyword table). A colon is such
//     a byte: it clears no mark, so the struct in `struct A : B {` still
//     counts, and a line holding only ":" is effective. It keeps its part in
//     the plain-block test and the name scans.
// So "*", "/", whitespace and ( ) , ; { } never make a line code.
//
// Line end: lines + 1; an open block comment makes the line a comment line
// (and keeps the rest of the next line's state in the comment); a line with a
// line comment or a closed comment is a comment line; a line without code,
// comment or punctuation is blank; a line with code is effective. A file whose
// last byte is not a line feed (an empty file too) gets one more line end.
//
// Opening brace: after `extern` or `namespace` the brace is swallowed and not
// counted. Otherwise it is counted; a pending struct mark counts a struct. The
// block is plain (an initializer, else/do block, bare block, enum) when the
// last byte before it, past whitespace and "{", is "=", or when the nearest of
// ; ) : { before it is ";" or "{" or there is none. A top-level block that is
// not plain and follows no class, struct or interface keyword is a function:
// with the function list asked for it gets a record named by the function
// name scan, and its line counts are taken. A top-level block after `class`
// gets a class record from the class name scan.
//
// Closing brace: an unmatched one is ignored. At the end of a top-level block
// a class, struct, plain or interface block counts a class when `class` was
// seen; any other block is a function whose complexity is 1 plus the
// decisions since the last top-level close; the decisions are dropped either
// way. Every counted closing brace clears the plain mark.
//
// Keywords count only outside comments, after a byte of their leading set (so
// never at the first byte of the file) and before a byte of their trailing
// set, a NUL or the end; case matters.
//
// Function records: a function's lines run from its header line (the brace
// line, or the line before it when a line break stands between the parameter
// list and the brace) to the line of its closing brace, 1 when that is the
// same line. Its comment and blank lines are those completed from the brace
// line on; its effective lines too, less the header line when that was
// counted as effective, plus the closing line when code stands before the
// brace; a function written on one line has 1.
//
// Decisions: `for` and `case` add 1; `if` and `while` add 1 plus one for each
// "&&" or "||" (any two of & and |) between the keyword and the end of their
// condition, found by counting parentheses forward over the raw bytes from the
// second byte after the keyword's first letter until at least one "(" has been
// seen and the counts are equal (or the file ends).
//
// Time is linear in the file: what the rules find by walking backward is
// remembered during the forward pass instead, or (for the function list)
// found by walks that remember what they passed, so that no byte is walked
// over again and again (names.h); the forward condition scans of `if` and
// `while` run alongside the main pass (a function whose conditions are still
// open when it closes gets its complexity when they end). Memory is linear
// too, with a small factor whatever the input: what the pass remembers
// (waiting condition scans, functions waiting on them) is stored as small
// differences in chunks, never in arrays that double.
//
// The pass goes 64 bytes at a time. The bytes of a block are classified at
// once into bit masks (classify.h); runs of bytes between the few that need
// their own rule (quotes, braces, comment marks, the byte before a possible
// keyword; inside a comment only its marks and the end of a line comment) are
// applied in bulk from the masks, their lines included.
//
// The pass is written once, in cpp_analyzer_impl.h, and built twice below:
// for any processor, calling the classifier of the level in use through a
// pointer, and for the processors of the AVX-512 classifier, with that
// classifier inlined into its loop. The same tests hold both to the rules.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analyzer.h"
#include "classify.h"
#include "classify_impl.h"
#include "function_place.h"
#include "names.h"

namespace tarnel {

namespace anyProcessorPass {
#include "cpp_analyzer_impl.h"
} // namespace anyProcessorPass

#if defined(TARNEL_X86)
// Only called when the AVX-512 classifier is the one in use, which the
// processor has been checked for.
TARNEL_AVX512_BEGIN
namespace avx512Pass {
#define TARNEL_PASS_AVX512 1
#include "cpp_analyzer_impl.h"
#undef TARNEL_PASS_AVX512
} // namespace avx512Pass
TARNEL_AVX512_END
#endif

namespace {

struct ResultRelease {
    void operator()(mtrc_lines* result) const { mtrc_code_Release(result); }
};

} // namespace

mtrc_lines* analyzeCpp(const unsigned char* data, std::size_t size, bool cMode,
                       FoundFunctions* functions, bool wantClasses) {
#if defined(TARNEL_X86)
    if (activeSimdLevel() == SimdLevel::Avx512) {
        return avx512Pass::analyze(data, size, cMode, functions, wantClasses);
    }
#endif
    return anyProcessorPass::analyze(data, size, cMode, functions, wantClasses);
}

mtrc_lines* analyzeCpp(const unsigned char* data, std::size_t size, bool cMode, bool wantFunctions,
                       bool wantClasses) {
    if (!wantFunctions) {
        return analyzeCpp(data, size, cMode, nullptr, wantClasses);
    }
    FoundFunctions functions;
    std::unique_ptr<mtrc_lines, ResultRelease> result(
        analyzeCpp(data, size, cMode, &functions, wantClasses));
    result->func_list = functions.takeRecords();
    return result.release();
}

} // namespace tarnel
