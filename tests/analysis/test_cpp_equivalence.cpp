// Regression: backward walks and forward condition scans made the analysis quadratic.
// A file of "{}" repeated, or of "if " without parentheses, took minutes per megabyte.
//
// The analyzer now remembers positions during its forward pass instead of walking. This
// test holds it to a plain, byte-by-byte implementation of the same rules (slow but
// obvious) on many generated and random inputs, field by field and record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer.h"
#include "classify.h"
#include "function_place.h"
#include "names.h"

namespace {

using tarnel::Pos;

// The rules, one byte at a time, with every walk done literally.
class Reference {
public:
    // Keeps a pointer into the text without copying it, so the text must outlive this object;
    // cMode turns off the "//" line comment rule, and the two want flags decide whether function
    // records and class names are built.
    Reference(std::string_view text, bool cMode, bool wantFunctions, bool wantClasses)
        : d_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()), cMode_(cMode),
          wantF_(wantFunctions), wantC_(wantClasses) {}

    // Makes one pass over every byte, dispatching on its kind, and returns a newly allocated
    // result that the caller hands to mtrc_code_Release; both lists are built by prepending, so
    // the last function or class found comes first.
    mtrc_lines* run() {
        for (std::size_t p = 0; p < n_; ++p) {
            const unsigned char c = d_[p];
            const bool inComment = lineComment_ || block_;
            // Carriage returns count as whitespace, so "\r\n" ends one line at the '\n', and a
            // lone "\r" never ends a line.
            if (c == '\t' || c == '\r' || c == ' ') {
                continue;
            }
            if (c == '\n') {
                lineEnd();
                continue;
            }
            // Outside comments a quote consumes the literal up to its closing quote; inside
            // comments the quote byte is just skipped, so quotes in comments open nothing.
            if (c == '"' || c == '\'') {
                if (!inComment) {
                    // The loop stops before a '\r' or '\n', so an unterminated literal ends at its
                    // line and the main loop still sees the line break.
                    while (p + 1 < n_) {
                        const unsigned char next = d_[p + 1];
                        // Only two bytes are inspected: the quote closes unless the byte before it
                        // is a backslash that is not itself preceded by one, so in a\"b the quote
                        // stays open while in a\\" it closes.
                        if (next == c && !(d_[p] == '\\' && d_[p - 1] != '\\')) {
                            ++p;
                            break;
                        }
                        if (next == '\r' || next == '\n') {
                            break;
                        }
                        ++p;
                    }
                    // Even an empty or unterminated literal makes the line effective.
                    code_ = true;
                }
                continue;
            }
            // A colon is not among these: it falls through to the last rule.
            if (c == '(' || c == ')' || c == ',' || c == ';') {
                // Applies inside comments too; such a byte keeps a line from being blank without
                // making it effective, and it cancels a pending struct or extern mark, as in
                // "struct S;".
                punct_ = true;
                structMark_ = externMark_ = false;
                continue;
            }
            if (c == '*') {
                if (at(p + 1) == '/') {
                    block_ = false;
                    if (blockStart_ == lines_) {
                        closed_ = true;
                    }
                }
                continue;
            }
            if (c == '/') {
                // In C++ mode the line comment lasts until lineEnd clears it; in C mode "//" does
                // nothing here.
                if (!cMode_ && at(p + 1) == '/') {
                    lineComment_ = true;
                }
                if (at(p + 1) == '*' && !lineComment_) {
                    block_ = true;
                    blockStart_ = lines_;
                }
                continue;
            }
            if (c == '{') {
                // Braces inside literals are consumed by the literal rule, and those inside
                // comments are ignored here.
                if (!inComment) {
                    openBrace(p);
                }
                continue;
            }
            if (c == '}') {
                if (!inComment) {
                    closeBrace();
                }
                continue;
            }
            // Any other byte, including a colon, '=', '&', NUL and bytes above 127, makes the line
            // effective and may start a keyword.
            if (!inComment) {
                code_ = true;
                keywords(p);
            }
        }
        // Counts the last line when the text lacks a final line feed, so "a\nb" gives 2 lines,
        // "a\n" gives 1 and an empty text gives 1.
        if (n_ == 0 || d_[n_ - 1] != '\n') {
            lineEnd();
        }
        auto* r = new mtrc_lines{};
        r->lines = lines_;
        r->comments = comments_;
        r->blanks = blanks_;
        r->effective = effective_;
        r->functions = functions_;
        // ccMin_ stays -1 until a function closes, and is then reported as 0.
        r->cc_min = ccMin_ < 0 ? 0 : ccMin_;
        r->cc_max = ccMax_;
        // The average truncates: complexities 2 and 3 give 5 / 2 = 2.
        r->cc_avg = functions_ == 0 ? 0 : static_cast<int>(ccSum_ / functions_);
        r->classes = classes_;
        r->structs = structs_;
        r->func_list = funcs_;
        r->class_list = classList_;
        return r;
    }

private:
    // Returns 0 past the end, so lookahead at the last byte needs no bounds check.
    unsigned char at(std::size_t i) const { return i < n_ ? d_[i] : 0; }

    // Classifies the finished line; its code flag is kept by line index for fill, and a line can
    // count both as comment and as effective.
    void lineEnd() {
        lineWasEffective_.push_back(code_);
        ++lines_;
        if (block_) {
            lineComment_ = true;
        }
        if (lineComment_ || closed_) {
            ++comments_;
        }
        if (!code_ && !lineComment_ && !block_ && !punct_ && !closed_) {
            ++blanks_;
        }
        if (code_) {
            ++effective_;
        }
        if (!block_) {
            lineComment_ = false;
        }
        code_ = punct_ = closed_ = false;
    }

    // Matches word at p only when the byte before it is in lead and the byte after it is in trail,
    // is NUL, or is past the end; " if(" matches, "xif(" and "ifx" do not, and p == 0 never
    // matches.
    bool keyword(std::size_t p, std::string_view word, std::string_view lead,
                 std::string_view trail) const {
        if (p == 0 || lead.find(static_cast<char>(d_[p - 1])) == std::string_view::npos) {
            return false;
        }
        if (n_ - p < word.size() || std::memcmp(d_ + p, word.data(), word.size()) != 0) {
            return false;
        }
        const std::size_t after = p + word.size();
        return after >= n_ || d_[after] == 0 ||
               trail.find(static_cast<char>(d_[after])) != std::string_view::npos;
    }

    // Scans raw bytes from two past p, through comments, literals and closing braces alike, until
    // parentheses first balance with at least one open, counting each two-byte run of '&' or '|';
    // "if (a && b || c)" returns 3.
    int conditionScan(std::size_t p) const {
        int opens = 0;
        int closes = 0;
        int add = 1;
        // Without parentheses the scan runs to the end of the text, which is the slow case this
        // reference keeps on purpose.
        for (std::size_t i = p + 2; i < n_; ++i) {
            if (d_[i] == '(') {
                ++opens;
            }
            // Each byte of a run is tested, so "&&" counts once but "&&&" counts twice.
            if ((d_[i] == '&' || d_[i] == '|') && (at(i + 1) == '&' || at(i + 1) == '|')) {
                ++add;
            }
            if (d_[i] == ')') {
                ++closes;
            }
            // Tested after both counts, so the closing ')' is included; a ')' before any '(' also
            // counts, so ") (" ends the scan at the '('.
            if (opens >= 1 && opens == closes) {
                break;
            }
        }
        return add;
    }

    // Called for each code byte outside comments; each test is independent, and the words differ,
    // so at most one matches at a position.
    void keywords(std::size_t p) {
        const std::string_view lead = " (){}\t\n;";
        const std::string_view trail = " ()\t\n";
        if (keyword(p, "if", lead, trail) || keyword(p, "while", lead, trail)) {
            running_ += conditionScan(p);
        }
        // "case" also accepts a colon after it, so "case 1:" and "case'x'" count; each of these
        // adds one to the running complexity.
        if (keyword(p, "for", lead, trail) || keyword(p, "case", lead, " :()\t\n")) {
            running_ += 1;
        }
        if (keyword(p, "class", lead, trail)) {
            classMark_ = true;
        }
        if (keyword(p, "struct", lead, trail)) {
            structMark_ = true;
        }
        if (keyword(p, "extern", lead, std::string_view(" ()\t\n\x1c", 6))) {
            externMark_ = true;
        }
        if (keyword(p, "interface", lead, trail)) {
            interfaceMark_ = true;
        }
        // namespace uses its own neighbour sets: it may follow ':' or '}', but not '(' or '{'.
        if (keyword(p, "namespace", ": )}\t\n;", " ({\t\n")) {
            namespaceMark_ = true;
        }
    }

    // A brace right after an extern or namespace mark is not counted in opens_, so the
    // declarations inside stand at top level and the matching '}' is later dropped by closeBrace;
    // "namespace n { void g() {} }" gives opens 1, closes 1.
    void openBrace(std::size_t p) {
        punct_ = true;
        if (externMark_ || namespaceMark_) {
            externMark_ = namespaceMark_ = false;
            return;
        }
        ++opens_;
        // A struct is counted at its brace, and structBlock_ keeps the matching close from
        // counting as a function.
        if (structMark_) {
            ++structs_;
            structBlock_ = true;
        }
        // Walks back over whitespace, braces and line breaks to the nearest other byte; a NUL
        // stops the walk, and a '=' there makes the brace an initializer, as in "x = {" or the
        // inner brace of "= { {".
        Pos j = static_cast<Pos>(p) - 1;
        while (j > 0 && std::strchr(" \t\n\r{", d_[j]) != nullptr && d_[j] != 0) {
            --j;
        }
        if (j >= 0 && d_[j] == '=') {
            plain_ = true;
        }
        // plain_ set by an earlier brace is kept until the next close clears it; otherwise the
        // nearest ';' or '{' behind, or none at all, makes a plain block, while a ')' or ':' makes
        // a function body, as in "f(a) {" or "B() : a(1) {".
        if (!plain_) {
            bool found = false;
            for (Pos i = static_cast<Pos>(p) - 1; i >= 0; --i) {
                const unsigned char b = d_[i];
                if (b == ';' || b == '{') {
                    plain_ = true;
                    found = true;
                    break;
                }
                if (b == ')' || b == ':') {
                    found = true;
                    break;
                }
            }
            if (!found) {
                plain_ = true;
            }
        }
        // Only the outermost open brace can start a function record or a class name.
        const bool top = opens_ - closes_ == 1;
        if (top) {
            record_ = nullptr;
        }
        // Snapshots of the counters are taken here so fill can give the function's own counts as
        // differences.
        if (wantF_ && !plain_ && !classMark_ && !structMark_ && !interfaceMark_ && top) {
            const tarnel::FunctionName name = tarnel::scanFunctionName(d_, n_, p);
            auto* record = new tarnel::FunctionRecord{};
            // The header line: the brace's, or the one before it after a line break.
            record->startLine = (name.lineBreak ? lines_ - 1 : lines_) + 1;
            record_ = record;
            record_->name = tarnel::copyName(d_, name);
            record_->next = funcs_;
            funcs_ = record_;
            l0_ = lines_;
            c0_ = comments_;
            b0_ = blanks_;
            e0_ = effective_;
            // Remembered for fill, which then counts the header line as part of the function.
            k_ = name.lineBreak;
        }
        if (wantC_ && classMark_ && !structMark_ && top) {
            // The scan may return null, and then no class is listed.
            if (mtrc_class* cls = tarnel::scanClassName(d_, n_, p)) {
                cls->next = classList_;
                classList_ = cls;
            }
        }
        // Only the first brace after "struct" counts as one.
        structMark_ = false;
    }

    // A close with no open is dropped, so stray closing braces never push closes_ past opens_.
    void closeBrace() {
        punct_ = true;
        ++closes_;
        if (closes_ > opens_) {
            --closes_;
            return;
        }
        // Balance means the outermost block ended; only then are its complexity and record
        // settled.
        if (closes_ == opens_) {
            if (classMark_ || structBlock_ || plain_ || interfaceMark_) {
                if (classMark_) {
                    ++classes_;
                }
                classMark_ = structBlock_ = interfaceMark_ = false;
            } else {
                ++functions_;
                // running_ holds every condition counted since the last balanced close, including
                // those in nested blocks and at top level before the function.
                const int cc = 1 + running_;
                ccSum_ += cc;
                if (ccMin_ < 0 || cc < ccMin_) {
                    ccMin_ = cc;
                }
                ccMax_ = std::max(ccMax_, cc);
                // record_ is null when no record was made, as when functions are not wanted or the
                // top-level brace was not a function.
                if (wantF_ && record_ != nullptr) {
                    fill(record_, cc);
                }
            }
            running_ = 0;
            record_ = nullptr;
        }
        // Reset at every close, so the plain decision holds at most until the next closing brace.
        plain_ = false;
    }

    // Turns the snapshots into the function's own counts; s is the header line's index, one
    // earlier when the header came before a line break.
    void fill(mtrc_func* r, int cc) const {
        const int s = k_ ? l0_ - 1 : l0_;
        const int l = lines_;
        r->lines = l == s ? 1 : l - s;
        r->comments = comments_ - c0_;
        r->blanks = blanks_ - b0_;
        int e = effective_ - e0_;
        if (!k_) {
            // Lines finished since the brace include the header line at s; lineWasEffective_ has
            // lines_ entries and s < l, so the index is in range.
            const bool headerEffective = l > s && lineWasEffective_[static_cast<std::size_t>(s)];
            if (l == s || headerEffective) {
                --e;
            }
        }
        // A one-line function loses nothing overall, and the closing line, not yet finished, adds
        // one when it has code; "int f() { return 0; }" gives 0 - 1 + 1 + 1 = 1.
        if (l == s) {
            ++e;
        }
        if (code_) {
            ++e;
        }
        r->effective = e;
        r->cc = cc;
    }

    // The raw bytes, not owned.
    const unsigned char* d_;
    std::size_t n_;
    bool cMode_, wantF_, wantC_;
    int lines_ = 0, comments_ = 0, blanks_ = 0, effective_ = 0;
    int functions_ = 0, classes_ = 0, structs_ = 0;
    long long ccSum_ = 0;
    // ccMin_ is -1 until the first function closes; running_ is the complexity gathered for the
    // current top-level block.
    int ccMin_ = -1, ccMax_ = 0, running_ = 0;
    int opens_ = 0, closes_ = 0, blockStart_ = -1;
    // Per-line flags, cleared by lineEnd except for the comment state carried by an open block.
    bool code_ = false, punct_ = false, closed_ = false, lineComment_ = false, block_ = false;
    bool classMark_ = false, structMark_ = false, structBlock_ = false, plain_ = false;
    bool externMark_ = false, interfaceMark_ = false, namespaceMark_ = false;
    // The record of the open top-level function, or null; the same record heads funcs_.
    mtrc_func* record_ = nullptr;
    int l0_ = 0, c0_ = 0, b0_ = 0, e0_ = 0;
    bool k_ = false;
    // One entry per finished line: whether it had code.
    std::vector<bool> lineWasEffective_;
    // Both lists go into the result, newest first.
    mtrc_func* funcs_ = nullptr;
    mtrc_class* classList_ = nullptr;
};

// Renders every compared field, function and class records included, so two results are equal
// exactly when their texts are; the lists must also match in order.
std::string describe(const mtrc_lines* r) {
    std::string out = "lines " + std::to_string(r->lines) + " comments " +
                      std::to_string(r->comments) + " blanks " + std::to_string(r->blanks) +
                      " effective " + std::to_string(r->effective) + " functions " +
                      std::to_string(r->functions) + " cc " + std::to_string(r->cc_min) + "/" +
                      std::to_string(r->cc_max) + "/" + std::to_string(r->cc_avg) + " classes " +
                      std::to_string(r->classes) + " structs " + std::to_string(r->structs) + "\n";
    for (const mtrc_func* f = r->func_list; f != nullptr; f = f->next) {
        out += "  func [" + std::string(f->name) + "] " + std::to_string(f->lines) + " " +
               std::to_string(f->comments) + " " + std::to_string(f->blanks) + " " +
               std::to_string(f->effective) + " " + std::to_string(f->cc) + " from line " +
               std::to_string(tarnel::functionStartLine(f)) + "\n";
    }
    for (const mtrc_class* c = r->class_list; c != nullptr; c = c->next) {
        out += "  class [" + std::string(c->name) + "]\n";
    }
    return out;
}

// Escapes line breaks, tabs, control bytes and bytes above 126 so a failing input can be read and
// pasted back; byte 0 becomes "\x00".
std::string printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The byte classifiers this processor runs: the analyzer must give the same
// results with each of them.
std::vector<tarnel::SimdLevel> availableLevels() {
    std::vector<tarnel::SimdLevel> out;
    for (auto level : {tarnel::SimdLevel::Portable, tarnel::SimdLevel::Sse2,
                       tarnel::SimdLevel::Avx2, tarnel::SimdLevel::Avx512}) {
        if (tarnel::simdLevelAvailable(level)) {
            out.push_back(level);
        }
    }
    return out;
}

// Compares both implementations in every mode, the fast one with every
// available classifier; returns false after the first difference.
bool sameResults(std::string_view text) {
    // Detected once for the whole test binary.
    static const std::vector<tarnel::SimdLevel> levels = availableLevels();
    bool same = true;
    // The three low bits of mode give every combination of C mode, function records and class
    // names; a difference stops both loops.
    for (int mode = 0; mode < 8 && same; ++mode) {
        const bool cMode = (mode & 1) != 0;
        const bool wantF = (mode & 2) != 0;
        const bool wantC = (mode & 4) != 0;
        // The reference is run once per mode, since its result does not depend on the classifier.
        mtrc_lines* slow = Reference(text, cMode, wantF, wantC).run();
        const std::string b = describe(slow);
        mtrc_code_Release(slow);
        for (const tarnel::SimdLevel level : levels) {
            // The classifier level is global state, changed for each run of the fast analyzer.
            tarnel::setSimdLevel(level);
            mtrc_lines* fast =
                tarnel::analyzeCpp(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                   cMode, wantF, wantC);
            const std::string a = describe(fast);
            mtrc_code_Release(fast);
            if (a != b) {
                ADD_FAILURE() << "input \"" << printable(text) << "\" mode " << mode
                              << " classifier " << static_cast<int>(level) << "\nfast: " << a
                              << "reference: " << b;
                same = false;
                break;
            }
        }
    }
    // Put back to the best level whatever happened, so later tests do not run on the one last
    // tried.
    tarnel::setSimdLevel(tarnel::bestSimdLevel());
    return same;
}

// Pieces that reach every rule: keywords with their neighbours, comment and
// literal openers, parentheses, the two-byte operators, separators, line ends.
const std::vector<std::string> kPieces = {"{",
                                          "}",
                                          "(",
                                          ")",
                                          ";",
                                          ":",
                                          ",",
                                          "=",
                                          " ",
                                          "\t",
                                          "\n",
                                          "\r\n",
                                          "\r",
                                          "\"",
                                          "'",
                                          "\\",
                                          "/",
                                          "*",
                                          "//",
                                          "/*",
                                          "*/",
                                          "&&",
                                          "||",
                                          "&",
                                          "|",
                                          "if",
                                          "while",
                                          "for",
                                          "case",
                                          "class",
                                          "struct",
                                          "extern",
                                          "interface",
                                          "namespace",
                                          "operator",
                                          "op",
                                          "cl",
                                          "x",
                                          "f",
                                          "A::",
                                          "int ",
                                          "\x1c",
                                          std::string(1, '\0'),
                                          "\xff",
                                          "o",
                                          "e",
                                          "if (",
                                          "} else {",
                                          "f(a)",
                                          " {\n",
                                          "= {",
                                          "::",
                                          "#",
                                          "using namespace x;"};

// Each of the pieces draws is, one time in ten, a random byte from 0 to 255 instead of a listed
// piece, so the result may be longer than pieces bytes.
std::string randomText(std::mt19937& rng, std::size_t pieces) {
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> coin(0, 9);
    for (std::size_t i = 0; i < pieces; ++i) {
        if (coin(rng) == 0) {
            text += static_cast<char>(byte(rng));
        } else {
            text += kPieces[pick(rng)];
        }
    }
    return text;
}

TEST(CppEquivalence, random_piece_sequences_match_the_reference) {
    // A fixed seed makes every run test the same texts.
    std::mt19937 rng(20261211);
    std::uniform_int_distribution<std::size_t> length(0, 60);
    for (int i = 0; i < 20000; ++i) {
        // Stops at the first difference, which sameResults has already reported, so one fault does
        // not flood the output.
        if (!sameResults(randomText(rng, length(rng)))) {
            return;
        }
    }
}

TEST(CppEquivalence, random_bytes_match_the_reference) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, 200);
    // Mostly special bytes, so that every rule fires often.
    static const char kBytes[] = "{}();:,= \t\n\r\"'\\/*&|ifwhlecasointrux\x1c\0";
    // sizeof counts the literal's terminator as well as its written "\0", so NUL is drawn twice as
    // often as the other bytes.
    const std::string_view alphabet(kBytes, sizeof kBytes); // the final NUL included
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int len = length(rng);
        for (int k = 0; k < len; ++k) {
            text += alphabet[pick(rng)];
        }
        if (!sameResults(text)) {
            return;
        }
    }
}

TEST(CppEquivalence, long_random_texts_match_the_reference) {
    // Long enough for the analyzer's 64-byte blocks to meet every byte kind at
    // every offset, with conditions open across many of them.
    std::mt19937 rng(4242);
    // Between 100 and 700 draws, each a piece or a random byte.
    std::uniform_int_distribution<std::size_t> length(100, 700);
    for (int i = 0; i < 2000; ++i) {
        if (!sameResults(randomText(rng, length(rng)))) {
            return;
        }
    }
}

TEST(CppEquivalence, long_runs_of_lines_match_the_reference) {
    // Many lines between the bytes that need a rule of their own, inside and
    // outside block comments, so that whole runs of lines are counted at once
    // and cross the analyzer's 64-byte blocks at every offset.
    std::mt19937 rng(1211);
    const std::vector<std::string> parts = {"\n", "\n\n\n", "x", "x = y", " ", "\t", "\r\n",
                                            ";",  "(",      ")", ",",     ":", "/*", "*/",
                                            "//", "{",      "}", "&&",    "*", "/",  " if (a)"};
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    std::uniform_int_distribution<int> weighted(0, 3);
    std::uniform_int_distribution<int> length(0, 400);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int len = length(rng);
        for (int k = 0; k < len; ++k) {
            // Line feeds and plain code most of the time.
            const int w = weighted(rng);
            // One draw in four takes any part; the other three take one of the first three parts,
            // a line feed, three line feeds or "x".
            text += w == 0 ? parts[pick(rng)] : parts[static_cast<std::size_t>(w - 1)];
        }
        if (!sameResults(text)) {
            return;
        }
    }
}

TEST(CppEquivalence, realistic_code_matches_the_reference) {
    const char* samples[] = {
        "int f(int a)\n{\n    if (a && b || c) {\n        return 1;\n    }\n    return 0;\n}\n",
        "class A : public B {\npublic:\n  void g() { while (x) { } }\n};\nint A::h() const {"
        " for (;;) {} }\n",
        "A::A(int x)\n  : m(x)\n{\n}\nB::B() : a(1), b(2) {}\n",
        "bool A::operator ==(const A& o) const {\n  return x == o.x;\n}\n",
        "extern \"C\" {\nint f() { return 0; }\n}\nnamespace n {\nvoid g() {}\n}\n",
        "int m[2][2] = { {1, 2}, {3, 4} };\nint v[] = {1, 2};\nenum E { a, b };\n",
        "struct S { int a; };\nstruct {\n int b; } s;\nclass F;\nint g() { return 1; }\n",
        "int f(int a\n) {\n}\n",
        "/* a\n * b */ int x; {\n}\n// c\nint g() { /* one */ return 0; } // two\n",
        "#define X if (a) b\nint f() {\n  switch (a) { case 1: case 'x': break; }\n}\n",
        "int f() { if (a) { if (b) {} } }\nint g() { int x = y ? 1 : 2; }\n",
        "int *f(void) {\r\n  return 0;\r\n}\r\n",
        "char c = '\\''; char* s = \"a\\\"b\\\\\"; int f() { return '('; }\n",
        "if if if if if if (x) {}\nint f() { if (a && b\n) {} }\n",
        "int f() { if ) ) ( ( && ) || ) }\nint g() { while ( && ( ) ) }\n",
        "void f() {\n}\n}\n}\nvoid g() {}\n",
    };
    for (const char* sample : samples) {
        // Unlike the random tests, every sample is checked even after a difference, and the sample
        // is printed with the failure.
        EXPECT_TRUE(sameResults(sample)) << sample;
    }
}

// Compares `count` texts of up to `maxParts` random parts; stops at the
// first difference.
void joinsMatchTheReference(std::mt19937& rng, const std::vector<std::string>& parts, int maxParts,
                            int count) {
    // Parts are picked uniformly, and a text holds from none up to maxParts of them.
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    std::uniform_int_distribution<int> length(0, maxParts);
    for (int i = 0; i < count; ++i) {
        std::string text;
        const int len = length(rng);
        for (int k = 0; k < len; ++k) {
            text += parts[pick(rng)];
        }
        if (!sameResults(text)) {
            return;
        }
    }
}

TEST(CppEquivalence, conditions_that_run_past_their_function_match_the_reference) {
    // Scans still open when their function closes, in every order of resolution.
    std::mt19937 rng(99);
    // "):{" ends a condition and opens a brace after a colon, which openBrace treats as a function
    // body, so functions close while scans begun in them are still open.
    const std::vector<std::string> parts = {"):{", "}",  " if ", " while ", "(",     ")",  "&&",
                                            "||",  "\n", "{",    ";",       " for ", "f()"};
    joinsMatchTheReference(rng, parts, 80, 20000);
}

TEST(CppEquivalence, literals_and_comments_across_blocks_match_the_reference) {
    // Literals and comments long enough to cross the 64-byte blocks, holding
    // parentheses and pairs (which open conditions still count), braces,
    // keywords, line breaks, escapes and the other quote, with conditions
    // open around them; and words that share a keyword's first letters.
    std::mt19937 rng(1312);
    const std::vector<std::string> parts = {"\"",
                                            "'",
                                            "\\",
                                            "\\\\",
                                            "\\\"",
                                            "\\'",
                                            "(",
                                            ")",
                                            "&&",
                                            "|",
                                            "{",
                                            "}",
                                            " if (",
                                            " while ",
                                            "for ",
                                            " case ",
                                            "\n",
                                            "\r",
                                            "//",
                                            "/*",
                                            "*/",
                                            "*",
                                            "/",
                                            ";",
                                            "int ",
                                            " static",
                                            " inte",
                                            " fo",
                                            " stru",
                                            "class",
                                            std::string(40, 'x'),
                                            std::string(70, ' '),
                                            "f() {",
                                            ") {\n"};
    // Longer texts, because the long parts must cross 64-byte blocks at many offsets.
    joinsMatchTheReference(rng, parts, 120, 6000);
}

TEST(CppEquivalence, braces_far_from_the_bytes_before_them_match_the_reference) {
    // Whether a brace opens an initializer or a function depends on the
    // last byte before it that is not whitespace or a brace, and on the last
    // ; ) : or {: here these stand blocks back, behind whitespace, braces,
    // literals and comments (whose bytes count too), or not at all.
    std::mt19937 rng(4242);
    const std::vector<std::string> parts = {"=",
                                            ")",
                                            ":",
                                            ";",
                                            "{",
                                            "}",
                                            "f()",
                                            "x",
                                            std::string(70, ' '),
                                            std::string(130, '\n'),
                                            "\t\r\n",
                                            std::string(65, '{'),
                                            std::string("\"").append(90, 'a').append(")\""),
                                            std::string("/* ").append(80, ';').append(" */"),
                                            "// =\n"};
    // Parts such as the 65 braces and the 130 line feeds push the deciding byte more than one
    // block behind the brace.
    joinsMatchTheReference(rng, parts, 60, 6000);
}

TEST(CppEquivalence, crowds_of_waiting_conditions_match_the_reference) {
    // Many scans per group and target, long runs of parentheses between
    // them and many closed functions still waiting: the stored differences
    // between neighbouring waiting scans go past their one-byte forms.
    std::mt19937 rng(1612);
    const std::vector<std::string> parts = {" if ",
                                            " if if if if if if if if if ",
                                            ")))))))",
                                            "((((((((",
                                            "):{",
                                            "}",
                                            "&&",
                                            "{if)}",
                                            ":{if }",
                                            "(",
                                            ")",
                                            " while (",
                                            "\n",
                                            std::string(70, ')'),
                                            std::string(70, '(')};
    // Runs of 70 parentheses between the ifs and the "):{" braces let many scans wait at once, as
    // the comment above describes.
    joinsMatchTheReference(rng, parts, 120, 3000);
}

TEST(CppEquivalence, deep_parentheses_outside_conditions_name_functions_as_the_reference) {
    // No condition scan open: the parentheses of each block of the input are
    // matched in one go, deeper than the window of positions kept at hand
    // and back, with functions named after them.
    std::mt19937 rng(2612);
    const std::vector<std::string> parts = {std::string(70, '('),
                                            std::string(70, ')'),
                                            std::string(33, '('),
                                            std::string(31, ')'),
                                            "(",
                                            ")",
                                            "()",
                                            ")(",
                                            "f(a)",
                                            "g(b, (c))",
                                            " {\n",
                                            "{",
                                            "}",
                                            ";",
                                            "x",
                                            "\n"};
    // Counts of 33 and 31 leave depths that are not multiples of a block.
    joinsMatchTheReference(rng, parts, 150, 3000);
}

TEST(CppEquivalence, pending_pair_counts_beyond_32_bits_stay_exact) {
    // Each of the m conditions opens after k pairs and ends after its function
    // has closed, so the function waits on m * k pending pairs (more than 32
    // bits hold) that its scans then take back: its complexity is 1 + m.
    constexpr int kPairs = 50000;
    constexpr int kConditions = 50000;
    std::string text;
    for (int i = 0; i < kPairs; ++i) {
        text += "&&";
    }
    text += ";\nf() {";
    for (int i = 0; i < kConditions; ++i) {
        text += " if";
    }
    // Each " if" scan ends at the "( )" after f's closing brace and adds one, so f gets 1 +
    // kConditions, while g's "if (a && b)" adds 2, giving 3.
    text += " } ( ) g() { if (a && b) {} }";
    // Without records only the totals are checked; with them the two records too.
    for (const bool wantF : {false, true}) {
        mtrc_lines* r = tarnel::analyzeCpp(reinterpret_cast<const unsigned char*>(text.data()),
                                           text.size(), false, wantF, false);
        // The "( )" between the functions is at top level and opens no function.
        EXPECT_EQ(r->functions, 2);
        EXPECT_EQ(r->cc_max, 1 + kConditions);
        EXPECT_EQ(r->cc_min, 3);
        if (wantF) {
            ASSERT_NE(r->func_list, nullptr);
            ASSERT_NE(r->func_list->next, nullptr);
            EXPECT_EQ(r->func_list->cc, 3);                     // g, the last one found
            EXPECT_EQ(r->func_list->next->cc, 1 + kConditions); // f
        }
        // Each result is released before the next mode runs.
        mtrc_code_Release(r);
    }
}

} // namespace
