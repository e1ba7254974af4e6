// The pass of the C and C++ analyzer, without includes: cpp_analyzer.cpp
// includes it twice, once as it is (the classifier called through a pointer,
// for any processor) and once with TARNEL_PASS_AVX512 defined under AVX-512
// code generation (the AVX-512 classifier inlined into the pass, population
// counts as instructions). Everything in it but `analyze` has internal
// linkage, and each build's `analyze` is in a namespace of its own.

namespace {

// A set of bytes as 256 flags.
constexpr std::array<bool, 256> makeSet(std::string_view bytes) {
    std::array<bool, 256> set{};
    for (char c : bytes) {
        set[static_cast<unsigned char>(c)] = true;
    }
    return set;
}

enum class Action : std::uint8_t {
    Condition, // a decision with a condition scan
    Decision,  // a decision worth 1
    ClassMark,
    StructMark,
    ExternMark,
    InterfaceMark,
    NamespaceMark,
};

struct KeywordRule {
    Keyword word;
    Action action;
};

constexpr std::string_view kStatementLead = " (){}\t\n;";
constexpr std::string_view kWordTrail = " ()\t\n";

constexpr KeywordRule kKeywords[] = {
    {{"if", kStatementLead, kWordTrail}, Action::Condition},
    {{"while", kStatementLead, kWordTrail}, Action::Condition},
    {{"for", kStatementLead, kWordTrail}, Action::Decision},
    {{"case", kStatementLead, " :()\t\n"}, Action::Decision},
    {kClassWord, Action::ClassMark},
    {{"struct", kStatementLead, kWordTrail}, Action::StructMark},
    {{"extern", kStatementLead, " ()\t\n\x1c"}, Action::ExternMark},
    {{"interface", kStatementLead, kWordTrail}, Action::InterfaceMark},
    {{"namespace", ": )}\t\n;", " ({\t\n"}, Action::NamespaceMark},
};

// The keyword table as lookup tables: the sets as 256 flags (NUL counts as a
// trailing byte), and for each first letter the rules that begin with it.
// The first eight letters are also kept as one little-endian word, with the
// mask of the bytes it fills, so that a match compares them at once.
struct CompiledKeyword {
    std::string_view text;
    std::uint64_t letters;
    std::uint64_t lettersMask;
    std::array<bool, 256> leading;
    std::array<bool, 256> trailing;
    Action action;
};

constexpr auto kCompiled = [] {
    std::array<CompiledKeyword, std::size(kKeywords)> out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k].text = kKeywords[k].word.text;
        for (std::size_t b = 0; b < out[k].text.size() && b < 8; ++b) {
            out[k].letters |= std::uint64_t{static_cast<unsigned char>(out[k].text[b])} << (8 * b);
            out[k].lettersMask |= std::uint64_t{0xff} << (8 * b);
        }
        out[k].leading = makeSet(kKeywords[k].word.leading);
        out[k].trailing = makeSet(kKeywords[k].word.trailing);
        out[k].trailing[0] = true;
        out[k].action = kKeywords[k].action;
    }
    return out;
}();

// Up to two rules per first letter; -1 where there is none.
constexpr auto kRulesByLetter = [] {
    std::array<std::array<std::int8_t, 2>, 256> out{};
    for (auto& pair : out) {
        pair = {-1, -1};
    }
    for (std::size_t k = 0; k < std::size(kKeywords); ++k) {
        auto& pair = out[static_cast<unsigned char>(kKeywords[k].word.text[0])];
        pair[pair[0] < 0 ? 0 : 1] = static_cast<std::int8_t>(k);
    }
    return out;
}();

// Two rules with the same first letter never share the second: keywordsAt
// tries only the rule whose second letter stands there.
static_assert([] {
    for (const auto& pair : kRulesByLetter) {
        if (pair[1] >= 0 && kCompiled[static_cast<std::size_t>(pair[0])].text[1] ==
                                kCompiled[static_cast<std::size_t>(pair[1])].text[1]) {
            return false;
        }
    }
    return true;
}());

// The bytes that may end a literal of each kind: its quote and the line breaks.
constexpr ByteSet kDoubleQuoteEnds = makeByteSet("\"\r\n");
constexpr ByteSet kSingleQuoteEnds = makeByteSet("'\r\n");

int clampInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Counters, line flags, comment state and block marks of one file.
struct CppState {
    std::int64_t lines = 0;           // line feeds passed; also the 0-based current line
    std::int64_t comments = 0;        // comment lines
    std::int64_t blanks = 0;          // blank lines
    std::int64_t effective = 0;       // lines holding code
    std::int64_t functions = 0;       // top-level blocks closed as functions
    std::int64_t classes = 0;         // top-level blocks closed after `class`
    std::int64_t structs = 0;         // counted braces opened after `struct`
    std::int64_t ccSum = 0;           // sum of the function complexities
    std::int64_t ccMin = -1;          // smallest complexity; -1 until the first function
    std::int64_t ccMax = 0;           // largest complexity
    std::int64_t opens = 0;           // counted opening braces
    std::int64_t closes = 0;          // counted closing braces; opens - closes is the depth
    std::int64_t blockStartLine = -1; // line of the latest "/*"; -1 before any

    bool code = false;          // this line holds code; cleared at each line end
    bool punct = false;         // this line holds one of ( ) , ; { }; cleared at line end
    bool closedComment = false; // a block comment opened and closed on this line
    bool lineComment = false;   // rest of the line is comment; kept while a block is open
    bool block = false;         // a block comment is open

    bool classMark = false;     // `class` seen; cleared at a top-level close
    bool structMark = false;    // `struct` seen; cleared by ( ) , ; and counted "{"
    bool structBlock = false;   // a struct brace opened; cleared at a top-level close
    bool plainBlock = false;    // the last counted "{" opened a plain block; cleared by "}"
    bool externMark = false;    // `extern` seen; cleared by ( ) , ; or a swallowed "{"
    bool interfaceMark = false; // `interface` seen; cleared at a top-level close
    bool namespaceMark = false; // `namespace` seen; cleared by a swallowed "{"
};

// The last byte of a kind before a position, asked for positions that only
// grow (braces, or the blocks they stand in): each search goes back only as
// far as the one before began, and what lies before that was found then, so
// a file is searched at most once however far apart the bytes and braces
// stand.
struct LastBefore {
    std::size_t searched = 0; // the bytes before it are known
    Pos found = -1;           // the last one of them (-1: none)

    template <typename Is> Pos at(const unsigned char* data, std::size_t p, Is is) {
        for (std::size_t k = p; k > searched;) {
            if (is(data[--k])) {
                found = static_cast<Pos>(k);
                break;
            }
        }
        searched = p;
        return found;
    }
};

// No entry of the function table.
// Records are named by their index in the function table plus one, so that
// "none" is 0 and a fresh OpenFunction is all zeros: it is made at every
// top-level brace, and a wholly zero object is the cheapest to make.
inline constexpr std::size_t kNoRecord = 0;

// The function record of the top-level block that is open, with the counts
// taken at its opening brace.
struct OpenFunction {
    std::size_t record = kNoRecord; // the block's entry in the function table + 1, if any
    std::int64_t line = 0;          // lines at the brace
    std::int64_t comments = 0;
    std::int64_t blanks = 0;
    std::int64_t effective = 0;
    bool lineBreak = false;       // a line break between ")" and the brace
    bool headerPending = false;   // the brace line has not ended yet
    bool headerEffective = false; // the brace line was counted effective

    // 0-based number of the header line: the brace line, or the line before
    // it when a line break separates the parameter list from the brace.
    std::int64_t headerLine() const { return lineBreak ? line - 1 : line; }
};

// Bits set in a mask. Written out for the baseline instruction set, which has
// no population count instruction.
inline int popCount(std::uint64_t x) {
#if defined(TARNEL_PASS_AVX512)
    return __builtin_popcountll(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}
inline unsigned highest(std::uint64_t bits) {
    return 63 - static_cast<unsigned>(__builtin_clzll(bits));
}
inline unsigned lowest(std::uint64_t bits) {
    return static_cast<unsigned>(__builtin_ctzll(bits));
}

// The bits below bit q.
inline std::uint64_t below(unsigned q) {
    return (std::uint64_t{1} << q) - 1;
}

// Called before the name scans, which are built for any processor: in the
// AVX-512 build the upper halves of the vector registers are cleared first,
// or each of their SSE instructions would wait on them. (The compiler does
// this before most calls, but was seen to leave it out before these.)
inline void leavePass() {
#if defined(TARNEL_PASS_AVX512)
    _mm256_zeroupper();
#endif
}

// Bytes kept in chunks of a fixed size: growing never copies and never leaves
// more than one chunk unused, and shrinking gives back the chunks no longer
// needed but one, so that a stack going to and fro across a chunk boundary
// (or between empty and not) does not allocate each time.
class ChunkedBytes {
public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    unsigned char operator[](std::size_t i) const { return chunks_[i >> kShift][i & kMask]; }
    unsigned char back() const { return (*this)[size_ - 1]; }

    void push(unsigned char b) {
        if ((size_ >> kShift) == chunks_.size()) {
            chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(kChunk));
        }
        chunks_[size_ >> kShift][size_ & kMask] = b;
        ++size_;
    }

    void truncate(std::size_t size) {
        size_ = size;
        const std::size_t keep = ((size + kMask) >> kShift) + 1;
        while (chunks_.size() > keep) {
            chunks_.pop_back();
        }
    }

private:
    static constexpr unsigned kShift = 12;
    static constexpr std::size_t kChunk = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kChunk - 1;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    std::size_t size_ = 0;
};

// Numbers of any size as a few bytes: six bits a byte, low bits first, bit 6
// set where another byte follows. Bit 7 marks the first byte of an entry, so
// a stack of entries can be read back from its end.
void putNumber(ChunkedBytes& out, std::uint64_t v, unsigned char first) {
    do {
        const auto low = static_cast<unsigned char>(v & 0x3f);
        v >>= 6;
        out.push(static_cast<unsigned char>(first | low | (v != 0 ? 0x40 : 0)));
        first = 0;
    } while (v != 0);
}

std::uint64_t getNumber(const ChunkedBytes& in, std::size_t& at) {
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 6) {
        const unsigned char b = in[at++];
        v |= static_cast<std::uint64_t>(b & 0x3f) << shift;
        if ((b & 0x40) == 0) {
            return v;
        }
    }
}

// The position of the last entry's first byte (an entry of one byte is its
// own first byte).
std::size_t lastEntry(const ChunkedBytes& bytes) {
    std::size_t i = bytes.size() - 1;
    if ((bytes.back() & 0x80) != 0) {
        return i;
    }
    while ((bytes[i] & 0x80) == 0) {
        --i;
    }
    return i;
}

std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Condition scans of `if` and `while`, run alongside the main pass.
//
// A scan started at s with parenthesis depth b (opening minus closing
// parentheses before s) ends at the first byte after which a "(" has been seen
// and the depth is b again. Until the first "(" it waits ("unseen"); at that
// "(" it ends at once or waits for the depth to rise to b (above) or to fall
// back to b (below). Waiting targets above are ever smaller and below ever
// larger toward the top of their stacks, so only the tops can end at a
// parenthesis. Its "&&" count is the number of pairs before its end minus the
// number before its start, so the scan itself carries no count.
//
// The decisions since the last top-level close form a group; a function that
// closes while scans of its group are still open gets its complexity when the
// last of them ends.
//
// Memory stays within a small multiple of the input, however it is crafted:
// the waiting scans are stored as differences from their neighbours (a byte
// each, mostly), and a group closed with scans open keeps eight bytes.
class ConditionScans {
public:
    // What to do with a finished function's complexity.
    struct Sink {
        virtual void functionDone(std::int64_t complexity, std::size_t record) = 0;
    };

    ConditionScans(Sink& sink, bool keepRecords) : sink_(sink), keepRecords_(keepRecords) {}

    void addDecision() { ++decisions_; }

    void startCondition() {
        decisions_ -= pairs_;
        ++open_;
        unseen_.push(depth_, current_, 1);
    }

    void pairAhead() { ++pairs_; }
    void addPairs(int n) { pairs_ += n; }
    bool idle() const { return unseen_.empty() && above_.empty() && below_.empty(); }

    // A parenthesis changes the depth alone unless a scan waits at it: the
    // usual case is inlined, the scans' work kept out of line.
    __attribute__((always_inline)) void openParen() {
        if (unseen_.empty() && above_.empty()) {
            ++depth_;
            return;
        }
        openParenWithScans();
    }

    __attribute__((always_inline)) void closeParen() {
        // Inside a condition's parentheses most ")" end no scan: only the top
        // of those waiting to fall can end, at its own depth.
        if (below_.empty() || below_.top().target != depth_ - 1) {
            --depth_;
            return;
        }
        closeParenWithScans();
    }

    // A top-level block closed: its decisions end here, for a function or not.
    // Nearly always every scan of the group has ended by then; parking the
    // group is kept out of line, so that the common close is inlined.
    __attribute__((always_inline)) void closeGroup(bool isFunction, std::size_t record) {
        if (open_ == 0) {
            if (isFunction) {
                sink_.functionDone(1 + decisions_, record);
            }
            decisions_ = 0;
            return;
        }
        parkGroup(isFunction, record);
    }

    // Keeps a group closed with scans still open until its last scan ends.
    __attribute__((noinline)) void parkGroup(bool isFunction, std::size_t record) {
        if (!parkedGroups_) {
            parkedGroups_ = std::make_unique<ParkedGroups>();
        }
        auto& groups = parkedGroups_->groups;
        auto& records = parkedGroups_->records;
        if (groups.empty()) {
            first_ = current_;
        }
        groups.push_back({0, static_cast<std::uint32_t>(open_), isFunction});
        store(groups.back(), current_, decisions_);
        if (keepRecords_) {
            records.push_back(record);
        }
        ++current_;
        decisions_ = 0;
        open_ = 0;
    }

    // The end of the file ends every scan still open. They all end at the
    // same count of pairs, so a group gains that count once for each of its
    // open scans, whichever list they wait in: the groups are settled from
    // their own open counts, and the lists are dropped unread.
    void endOfFile() {
        decisions_ += open_ * pairs_;
        open_ = 0;
        if (parkedGroups_) {
            auto& groups = parkedGroups_->groups;
            for (std::size_t index = 0; index < groups.size(); ++index) {
                const Parked& g = groups[index];
                if (g.open == 0 || !g.function) {
                    continue; // done before, or not a function's
                }
                const auto id = static_cast<std::uint32_t>(first_ + index);
                const std::int64_t value =
                    valueOf(g, id) + static_cast<std::int64_t>(g.open) * pairs_;
                sink_.functionDone(1 + value,
                                   keepRecords_ ? parkedGroups_->records[index] : kNoRecord);
            }
            parkedGroups_.reset();
        }
        unseen_ = WaitingList(-1);
        above_ = WaitingList(-1);
        below_ = WaitingList(1);
    }

private:
    __attribute__((noinline)) void openParenWithScans() {
        const std::int64_t next = depth_ + 1;
        while (!above_.empty() && above_.top().target == next) {
            finish(above_.top());
            above_.pop();
        }
        unseen_.drain([&](const Waiting& w) {
            if (w.target == next) {
                finish(w);
            } else if (w.target > next) {
                above_.push(w.target, w.group, w.count);
            } else {
                below_.push(w.target, w.group, w.count);
            }
        });
        depth_ = next;
    }

    __attribute__((noinline)) void closeParenWithScans() {
        const std::int64_t next = depth_ - 1;
        while (!below_.empty() && below_.top().target == next) {
            finish(below_.top());
            below_.pop();
        }
        depth_ = next;
    }

    struct Waiting {
        std::int64_t target; // depth at which the scans end (unseen: depth at start)
        std::uint32_t group;
        std::uint32_t count; // scans of the same group and target
    };

    // Waiting scans in the order they were started, which is also the order
    // of their groups; each entry is stored as its difference from the one
    // before it: a first byte holding small differences and counts, with
    // larger ones in the bytes after it.
    class WaitingList {
    public:
        // direction: +1 where the targets grow from the first entry to the
        // last, -1 where they shrink (the differences are then small and
        // positive).
        explicit WaitingList(int direction) : dir_(direction) {}

        bool empty() const { return !hasTop_; }
        const Waiting& top() const { return top_; }

        // The first entry of an empty list (a condition's scan, mostly, which
        // its "(" ends soon after) is inlined; the rest is kept out of line.
        __attribute__((always_inline)) void push(std::int64_t target, std::uint32_t group,
                                                 std::uint32_t count) {
            if (!hasTop_) {
                step_ = {zigzag(dir_ * target), group, count};
                top_ = {target, group, count};
                hasTop_ = true;
                return;
            }
            pushOnTop(target, group, count);
        }

        // An entry on a list that has one: the same target and group add to
        // its count, anything else goes on top of it.
        __attribute__((noinline)) void pushOnTop(std::int64_t target, std::uint32_t group,
                                                 std::uint32_t count) {
            if (top_.target == target && top_.group == group && top_.count <= UINT32_MAX - count) {
                top_.count += count;
                step_.count = top_.count;
                return;
            }
            put(step_);
            step_ = {zigzag(dir_ * (target - top_.target)), group - top_.group, count};
            top_ = {target, group, count};
        }

        void pop() {
            if (bytes_.empty()) {
                hasTop_ = false;
                return;
            }
            top_.target -= dir_ * unzigzag(step_.target);
            top_.group -= step_.group;
            const std::size_t last = lastEntry(bytes_);
            std::size_t at = last;
            step_ = get(at);
            top_.count = step_.count;
            bytes_.truncate(last);
        }

        // Hands every entry to f, first to last, and empties the list.
        template <typename F> void drain(F&& f) {
            if (!hasTop_) {
                return;
            }
            Waiting w{0, 0, 0};
            for (std::size_t at = 0; at < bytes_.size();) {
                const Step step = get(at);
                w.target += dir_ * unzigzag(step.target);
                w.group += step.group;
                w.count = step.count;
                f(static_cast<const Waiting&>(w));
            }
            bytes_.truncate(0);
            hasTop_ = false;
            f(static_cast<const Waiting&>(top_));
        }

    private:
        struct Step {
            std::uint64_t target; // zigzag of the target difference times the direction
            std::uint32_t group;  // group difference
            std::uint32_t count;
        };

        // First byte: bit 7 set, target difference in bits 0-1, group
        // difference in bits 2-3, count - 1 in bits 4-6; the highest value of
        // a field says the number follows.
        void put(const Step& s) {
            const unsigned t = s.target < 3 ? static_cast<unsigned>(s.target) : 3;
            const unsigned g = s.group < 3 ? s.group : 3;
            const unsigned c = s.count - 1 < 7 ? s.count - 1 : 7;
            bytes_.push(static_cast<unsigned char>(0x80 | t | g << 2 | c << 4));
            if (t == 3) {
                putNumber(bytes_, s.target, 0);
            }
            if (g == 3) {
                putNumber(bytes_, s.group, 0);
            }
            if (c == 7) {
                putNumber(bytes_, s.count, 0);
            }
        }

        Step get(std::size_t& at) const {
            const unsigned char first = bytes_[at++];
            Step s{first & 3u, (first >> 2) & 3u, ((first >> 4) & 7u) + 1};
            if (s.target == 3) {
                s.target = getNumber(bytes_, at);
            }
            if (s.group == 3) {
                s.group = static_cast<std::uint32_t>(getNumber(bytes_, at));
            }
            if (s.count == 8) {
                s.count = static_cast<std::uint32_t>(getNumber(bytes_, at));
            }
            return s;
        }

        ChunkedBytes bytes_;   // the entries below the last one
        Waiting top_{0, 0, 0}; // the last entry, kept whole so that it can grow in place
        Step step_{0, 0, 0};   // its difference from the one before
        bool hasTop_ = false;
        int dir_;
    };

    // A group closed while some of its scans were open. Its decisions (with
    // the open scans' pair counts pending) are kept here while they fit in
    // 32 bits, in ParkedGroups::big otherwise.
    struct Parked {
        std::int32_t value;
        std::uint32_t open : 31; // scans not yet ended; 0 once the group is done
        std::uint32_t function : 1;
    };
    static constexpr std::int32_t kBig = INT32_MIN;

    std::int64_t valueOf(const Parked& g, std::uint32_t id) const {
        return g.value != kBig ? g.value : parkedGroups_->big.at(id);
    }
    void store(Parked& g, std::uint32_t id, std::int64_t value) {
        auto& big = parkedGroups_->big;
        if (value > kBig && value <= INT32_MAX) {
            if (g.value == kBig) {
                big.erase(id);
            }
            g.value = static_cast<std::int32_t>(value);
        } else {
            g.value = kBig;
            big[id] = value;
        }
    }

    // Ends the waiting scans w: those of the current group, nearly always,
    // inlined; those of a parked group out of line.
    __attribute__((always_inline)) void finish(const Waiting& w) {
        if (w.group == current_) {
            decisions_ += static_cast<std::int64_t>(w.count) * pairs_;
            open_ -= w.count;
            return;
        }
        finishParked(w);
    }

    __attribute__((noinline)) void finishParked(const Waiting& w) {
        const std::int64_t gained = static_cast<std::int64_t>(w.count) * pairs_;
        auto& groups = parkedGroups_->groups;
        auto& records = parkedGroups_->records;
        const std::size_t index = w.group - first_;
        Parked& g = groups[index];
        const std::int64_t value = valueOf(g, w.group) + gained;
        g.open -= w.count;
        if (g.open != 0) {
            store(g, w.group, value);
            return;
        }
        if (g.value == kBig) {
            parkedGroups_->big.erase(w.group);
        }
        if (g.function) {
            sink_.functionDone(1 + value, keepRecords_ ? records[index] : kNoRecord);
        }
        // Groups are parked in order; those done at the front go.
        while (!groups.empty() && groups.front().open == 0) {
            groups.pop_front();
            if (keepRecords_) {
                records.pop_front();
            }
            ++first_;
        }
    }

    Sink& sink_;
    bool keepRecords_;
    std::int64_t decisions_ = 0; // of the current group, open scans' pair counts pending
    std::int64_t open_ = 0;      // scans of the current group not yet ended
    std::uint32_t current_ = 0;  // number of the current group; parked ones are numbered below
    std::uint32_t first_ = 0;    // number of the first parked group
    // Made when a group is first parked: most files never park one.
    struct ParkedGroups {
        std::deque<Parked> groups;
        std::deque<std::size_t> records; // beside groups when the records are kept
        std::unordered_map<std::uint32_t, std::int64_t> big;
    };
    std::unique_ptr<ParkedGroups> parkedGroups_;
    WaitingList unseen_{-1}; // scans that have not met a "(" yet
    WaitingList above_{-1};  // scans waiting for the depth to rise
    WaitingList below_{1};   // scans waiting for the depth to fall
    std::int64_t depth_ = 0; // "(" minus ")" before the current byte
    std::int64_t pairs_ = 0; // positions before the current byte holding a pair
};

class CppAnalyzer : private ConditionScans::Sink {
public:
    CppAnalyzer(const unsigned char* data, std::size_t size, bool cMode, bool wantFunctions,
                bool wantClasses)
        : data_(data), size_(size), cMode_(cMode), wantFunctions_(wantFunctions),
          wantClasses_(wantClasses), scans_(*this, wantFunctions) {}

    // Releases the class list when the analysis did not hand it over (out of memory).
    ~CppAnalyzer() {
        while (classList_ != nullptr) {
            mtrc_class* next = classList_->next;
            delete[] classList_->name;
            delete classList_;
            classList_ = next;
        }
    }
    CppAnalyzer(const CppAnalyzer&) = delete;
    CppAnalyzer& operator=(const CppAnalyzer&) = delete;

    // Analyses the buffer. The functions, when asked for, are left in
    // `functions` (top to bottom), which must outlive the call.
    mtrc_lines* run(FoundFunctions* functions);

private:
    void loadBlock(std::size_t base);
    void applyRegion(std::uint64_t region);
    void lineFlags(std::uint64_t region);
    void applyMarks(std::uint64_t region);
    void scanMarks(std::uint64_t region);
    std::size_t stopAt(std::size_t i);
    bool inComment() const { return s_.lineComment || s_.block; }
    std::uint64_t stopsNow() const;
    unsigned char at(std::size_t i) const { return i < size_ ? data_[i] : 0; }
    unsigned byteOf(Pos k) const { return k < 0 ? 0 : data_[k]; }

    void lineEnd();
    std::size_t literalEnd(std::size_t i) const;
    std::size_t literal(std::size_t i);
    bool matches(const CompiledKeyword& rule, std::size_t p) const;
    void keywordsAt(std::size_t p);
    void openBrace(std::size_t p);
    void closeBrace();
    void makeFunctionRecord(std::size_t p);
    void fillFunctionRecord(FunctionFacts& record) const;
    void functionDone(std::int64_t complexity, std::size_t record) override;

    const unsigned char* data_;
    std::size_t size_;
    bool cMode_;
    bool wantFunctions_;
    bool wantClasses_;
    CppState s_;
    OpenFunction fn_;
    ConditionScans scans_;
    // What earlier function name scans found; made at the first function
    // record, as it allocates when made and most analyses make no record.
    std::optional<NameScanMemo> names_;
    LastBefore lastClose_;     // the ")" of the parameter list of a record
    LastBefore lastLineBreak_; // a CR or LF between it and the brace
    // Before the block of a brace: the last byte that is not whitespace or
    // "{", and the last of ; ) : {.
    LastBefore lastSolid_;
    LastBefore lastStopper_;
#if defined(TARNEL_PASS_AVX512)
    // The AVX-512 classifier and set finder, inlined into the pass.
    __attribute__((always_inline)) static void classify_(const unsigned char* p, BlockMasks& out) {
        classifyAvx512(p, out);
    }
    __attribute__((always_inline)) static std::uint64_t find_(const unsigned char* p,
                                                              const ByteSet& set) {
        return findAvx512(p, set);
    }
#else
    Classifier classify_ = activeClassifier();
    SetFinder find_ = activeSetFinder();
#endif
    BlockMasks m_{}; // the block being passed over
    // The block after it, classified before the current block's stops are
    // taken, so that its vector work runs beside their branches; aheadBase_
    // is its first byte (none yet: a position no block starts at).
    BlockMasks ahead_{};
    std::size_t aheadBase_ = ~std::size_t{0};
    std::size_t base_ = 0;            // its first byte
    FoundFunctions* found_ = nullptr; // where the function records go
    mtrc_class* classList_ = nullptr;
};

void CppAnalyzer::lineEnd() {
    if (fn_.headerPending && s_.lines == fn_.line) {
        fn_.headerEffective = s_.code;
        fn_.headerPending = false;
    }
    ++s_.lines;
    // Without branches: whether a line holds code, comment or nothing
    // changes from line to line in no pattern a predictor could learn.
    const bool comment = s_.lineComment | s_.block;
    s_.comments += static_cast<int>(comment | s_.closedComment);
    s_.blanks += static_cast<int>(!(s_.code | comment | s_.punct | s_.closedComment));
    s_.effective += static_cast<int>(s_.code);
    s_.lineComment = s_.block; // a line comment ends with its line; a block comment goes on
    s_.code = s_.punct = s_.closedComment = false;
}

// Where the literal whose quote is at i ends: after the next quote of its
// kind that no backslash escapes (a backslash escapes unless a backslash
// stands before it), or before the next line break, or at the end of the
// buffer.
std::size_t CppAnalyzer::literalEnd(std::size_t i) const {
    const unsigned char quote = data_[i];
    const ByteSet& ends = quote == '"' ? kDoubleQuoteEnds : kSingleQuoteEnds;
    for (std::size_t from = i + 1; from < size_; from += 64) {
        std::uint64_t hits;
        if (size_ - from >= 64) {
            hits = find_(data_ + from, ends);
        } else {
            unsigned char padded[64] = {};
            std::copy(data_ + from, data_ + size_, padded);
            hits = find_(padded, ends) & below(static_cast<unsigned>(size_ - from));
        }
        for (; hits != 0; hits &= hits - 1) {
            const std::size_t k = from + lowest(hits);
            if (data_[k] != quote) {
                return k;
            }
            // k - 1 > i when it holds a backslash, so k - 2 is in the buffer.
            if (!(data_[k - 1] == '\\' && data_[k - 2] != '\\')) {
                return k + 1;
            }
        }
    }
    return size_;
}

// Skips the literal whose quote is at i; returns the position after it. Its
// bytes, the quotes included, count as code and are passed over like bulk:
// the parentheses and pairs that the condition scans count come from the
// masks. A literal holds no line break, and punctuation inside it clears no
// mark.
std::size_t CppAnalyzer::literal(std::size_t i) {
    const std::size_t end = literalEnd(i);
    for (std::size_t from = i;;) {
        const std::size_t to = std::min(end, base_ + 64);
        scanMarks(
            ~below(static_cast<unsigned>(from - base_)) &
            (to - base_ >= 64 ? ~std::uint64_t{0} : below(static_cast<unsigned>(to - base_))));
        if (end <= base_ + 64) {
            break;
        }
        from = base_ + 64;
        loadBlock(from);
    }
    s_.code = true;
    return end;
}

// The keyword test of the table's rules at p (p > 0), without the general
// matcher's set searches: it runs at every blank or punctuation before a letter.
bool CppAnalyzer::matches(const CompiledKeyword& rule, std::size_t p) const {
    const std::size_t length = rule.text.size();
    if (!rule.leading[data_[p - 1]] || size_ - p < length) {
        return false;
    }
    std::size_t k = 1; // the first letter chose the rule
    if (size_ - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, data_ + p, sizeof word);
        if (((word ^ rule.letters) & rule.lettersMask) != 0) {
            return false;
        }
        k = 8;
    }
    for (; k < length; ++k) {
        if (data_[p + k] != static_cast<unsigned char>(rule.text[k])) {
            return false;
        }
    }
    const std::size_t after = p + length;
    return after >= size_ || rule.trailing[data_[after]];
}

void CppAnalyzer::keywordsAt(std::size_t p) {
    // At most one rule can match: rules that share a first letter differ in
    // the second, so only the one whose second letter stands there is tried.
    const auto& rules = kRulesByLetter[data_[p]];
    std::int8_t index = rules[0];
    if (rules[1] >= 0 && size_ - p > 1 &&
        data_[p + 1] ==
            static_cast<unsigned char>(kCompiled[static_cast<std::size_t>(rules[1])].text[1])) {
        index = rules[1];
    }
    if (index < 0) {
        return;
    }
    const CompiledKeyword& rule = kCompiled[static_cast<std::size_t>(index)];
    if (!matches(rule, p)) {
        return;
    }
    switch (rule.action) {
    case Action::Condition:
        scans_.addDecision();
        scans_.startCondition();
        break;
    case Action::Decision: scans_.addDecision(); break;
    case Action::ClassMark: s_.classMark = true; break;
    case Action::StructMark: s_.structMark = true; break;
    case Action::ExternMark: s_.externMark = true; break;
    case Action::InterfaceMark: s_.interfaceMark = true; break;
    case Action::NamespaceMark: s_.namespaceMark = true; break;
    }
}

void CppAnalyzer::openBrace(std::size_t p) {
    s_.punct = true;
    if (s_.externMark || s_.namespaceMark) {
        s_.externMark = s_.namespaceMark = false;
        return;
    }
    ++s_.opens;
    if (s_.structMark) {
        ++s_.structs;
        s_.structBlock = true;
    }
    if (!s_.plainBlock) {
        // The last solid byte and stopper before the brace (0: none), plain
        // properties of the bytes whatever the comment or literal state: from
        // the block's masks, or looked for back from the block's start when
        // the block has none before the brace.
        const std::uint64_t before = below(static_cast<unsigned>(p - base_));
        const std::uint64_t solid = m_.solid & before;
        const std::uint64_t stoppers = m_.stoppers & before;
        // The look back asks the classifier's own table, so that both
        // agree on which bytes are solid and which are stoppers.
        const unsigned lastSolid = solid != 0
                                       ? data_[base_ + highest(solid)]
                                       : byteOf(lastSolid_.at(data_, base_, [](unsigned char c) {
                                             return (kTableA[c] & kNotSolid) == 0;
                                         }));
        const unsigned lastStopper =
            stoppers != 0 ? data_[base_ + highest(stoppers)]
                          : byteOf(lastStopper_.at(data_, base_, [](unsigned char c) {
                                return (kTableA[c] & kStopper) != 0;
                            }));
        // An initializer: "=" before the brace, past whitespace and braces;
        // or no ")" or ":" since the last statement or brace.
        s_.plainBlock =
            lastSolid == '=' || lastStopper == 0 || lastStopper == ';' || lastStopper == '{';
    }
    const bool topLevel = s_.opens - s_.closes == 1;
    if (topLevel) {
        fn_ = OpenFunction{};
        if (wantFunctions_ && !s_.plainBlock && !s_.classMark && !s_.structMark &&
            !s_.interfaceMark) {
            makeFunctionRecord(p);
        }
        if (wantClasses_ && s_.classMark && !s_.structMark) {
            leavePass();
            if (mtrc_class* cls = scanClassName(data_, size_, p)) {
                cls->next = classList_;
                classList_ = cls;
            }
        }
    }
    s_.structMark = false;
}

void CppAnalyzer::makeFunctionRecord(std::size_t p) {
    leavePass();
    // The parameter list is the last ")" before the brace, and its "(",
    // found by walking back from it; the rest of the name scan depends on
    // the ")" only. Both are looked for here rather than kept on the way:
    // the brace of a record is rare beside the blocks the pass goes through,
    // and the ")" nearly always stands just before it.
    const Pos close = lastClose_.at(data_, p, [](unsigned char c) { return c == ')'; });
    const Pos lineBreak =
        lastLineBreak_.at(data_, p, [](unsigned char c) { return c == '\n' || c == '\r'; });
    NameScanMemo& memo = names_ ? *names_ : names_.emplace();
    const FunctionName found = scanFunctionNameFrom(
        data_, size_, nameCursor(close, close < 0 ? -1 : memo.openParenOf(data_, close)),
        size_ <= NameScanMemo::kMaxPosition ? &memo : nullptr);
    const std::size_t record = found_->add(keptName(data_, found));
    fn_.record = record + 1;
    fn_.line = s_.lines;
    fn_.comments = s_.comments;
    fn_.blanks = s_.blanks;
    fn_.effective = s_.effective;
    fn_.lineBreak = found.lineBreak || lineBreak > close;
    fn_.headerPending = true;
    found_->functions[record].startLine = clampInt(fn_.headerLine() + 1);
}

void CppAnalyzer::closeBrace() {
    s_.punct = true;
    ++s_.closes;
    if (s_.closes > s_.opens) {
        --s_.closes;
        return;
    }
    if (s_.closes == s_.opens) {
        if (s_.classMark || s_.structBlock || s_.plainBlock || s_.interfaceMark) {
            if (s_.classMark) {
                ++s_.classes;
            }
            s_.classMark = s_.structBlock = s_.interfaceMark = false;
            scans_.closeGroup(false, kNoRecord);
        } else {
            ++s_.functions;
            if (fn_.record != kNoRecord) {
                fillFunctionRecord(found_->functions[fn_.record - 1]);
            }
            scans_.closeGroup(true, fn_.record);
        }
        // fn_ is left as it stands: the next top-level brace makes it anew.
    }
    s_.plainBlock = false;
}

// Line numbers of a function record at its closing brace. The header line is
// the brace line, or the line before it when a line break separates the
// parameter list from the brace.
void CppAnalyzer::fillFunctionRecord(FunctionFacts& record) const {
    const std::int64_t start = fn_.headerLine();
    const std::int64_t end = s_.lines;
    record.lines = clampInt(end == start ? 1 : end - start);
    record.comments = clampInt(s_.comments - fn_.comments);
    record.blanks = clampInt(s_.blanks - fn_.blanks);
    std::int64_t effective = s_.effective - fn_.effective;
    if (!fn_.lineBreak) {
        // The header line is left out; it was counted only if it held code.
        // A function on one line has not ended its line yet: its line counts once.
        if (end == start || fn_.headerEffective) {
            --effective;
        }
    }
    if (end == start) {
        ++effective;
    }
    if (s_.code) {
        ++effective;
    }
    record.effective = clampInt(effective);
}

void CppAnalyzer::functionDone(std::int64_t complexity, std::size_t record) {
    s_.ccSum += complexity;
    if (s_.ccMin < 0 || complexity < s_.ccMin) {
        s_.ccMin = complexity;
    }
    s_.ccMax = std::max(s_.ccMax, complexity);
    if (record != kNoRecord) {
        found_->functions[record - 1].cc = clampInt(complexity);
    }
}

inline constexpr std::size_t kPrefetchDistance = 1024;

// Classifies the 64 bytes at base. The block at the end of the buffer is
// copied with zeros after it (a zero reads like the end of the buffer to
// every rule), and its masks keep only the bytes of the buffer.
__attribute__((always_inline)) inline void CppAnalyzer::loadBlock(std::size_t base) {
    base_ = base;
    const std::size_t left = size_ - base;
    if (left >= kClassifiedBytes) {
        if (base == aheadBase_) {
            m_ = ahead_;
        } else { // the first block, or one that starts after a literal
            classify_(data_ + base, m_);
        }
        if (left >= 64 + kClassifiedBytes) {
            classify_(data_ + base + 64, ahead_);
            aheadBase_ = base + 64;
        }
        // The bytes sixteen blocks on are asked for now: a file just read has
        // not all of its bytes in the nearest cache.
        if (left > kPrefetchDistance) {
            __builtin_prefetch(data_ + base + kPrefetchDistance);
        }
        return;
    }
    unsigned char padded[kClassifiedBytes] = {};
    std::copy(data_ + base, data_ + size_, padded);
    classify_(padded, m_);
    const std::uint64_t valid = left >= 64 ? ~std::uint64_t{0} : below(static_cast<unsigned>(left));
    for (std::uint64_t* mask :
         {&m_.stops, &m_.commentMarks, &m_.keywords, &m_.lineFeeds, &m_.returns, &m_.code,
          &m_.punct, &m_.solid, &m_.stoppers, &m_.opens, &m_.closes, &m_.pairs, &m_.wordStarts}) {
        *mask &= valid;
    }
}

// The code and punctuation flags of the current line, from bytes of one line.
__attribute__((always_inline)) inline void CppAnalyzer::lineFlags(std::uint64_t region) {
    s_.code |= ((m_.code & region) != 0) & !inComment();
    s_.punct |= (m_.punct & region) != 0;
}

// What bytes of the block do that does not depend on their line: the marks
// that punctuation clears, and the parentheses and "&&" pairs that the
// condition scans follow.
__attribute__((always_inline)) inline void CppAnalyzer::applyMarks(std::uint64_t region) {
    if ((m_.punct & region) != 0) {
        s_.structMark = s_.externMark = false;
    }
    scanMarks(region);
}

// The parentheses and "&&" pairs among the bytes `region` of the block, in
// order, for the condition scans.
__attribute__((always_inline)) inline void CppAnalyzer::scanMarks(std::uint64_t region) {
    // While no condition scan is open, parentheses and pairs do not matter:
    // a scan counts the depth and the pairs it passes relative to where it
    // starts.
    if (scans_.idle()) {
        return;
    }
    std::uint64_t pairs = m_.pairs & region;
    // One parenthesis at a time: a scan may end at it, counting the pairs
    // before it.
    for (std::uint64_t bits = (m_.opens | m_.closes) & region; bits != 0; bits &= bits - 1) {
        const unsigned q = lowest(bits);
        if (const std::uint64_t before = pairs & below(q); before != 0) {
            scans_.addPairs(popCount(before));
            pairs &= ~before;
        }
        if ((m_.opens >> q) & 1) {
            scans_.openParen();
        } else {
            scans_.closeParen();
        }
    }
    if (pairs != 0) {
        scans_.addPairs(popCount(pairs));
    }
}

// Applies the bytes `region` of the block, none of which is a stop, line
// feeds included. No comment opens or closes inside the region, so after its
// first line feed every line is either inside a block comment (a comment
// line) or outside any comment: such a line holds code when a code byte
// stands in it, and is blank when neither code nor punctuation does. Those
// lines are counted together: adding the code bits to the complement of the
// line feeds carries a bit from each code byte up to the line feed that ends
// its line.
__attribute__((always_inline)) inline void CppAnalyzer::applyRegion(std::uint64_t region) {
    if (region == 0) {
        return;
    }
    const std::uint64_t feeds = m_.lineFeeds & region;
    if (feeds == 0) {
        lineFlags(region);
        applyMarks(region);
        return;
    }
    const std::uint64_t first = feeds & (0 - feeds);
    lineFlags(region & (first - 1));
    lineEnd();
    if (const std::uint64_t more = feeds & ~first; more != 0) {
        const int count = popCount(more);
        s_.lines += count;
        // Inside a block comment every one of these lines is a comment line.
        const std::uint64_t open = s_.block ? 0 : more;
        const std::uint64_t later = region & ~(first | (first - 1));
        const std::uint64_t code = m_.code & later;
        const std::uint64_t used = (m_.code | m_.punct) & later;
        const int openCount = popCount(open);
        s_.comments += count - openCount;
        s_.effective += popCount((~open + code) & open);
        s_.blanks += openCount - popCount((~open + used) & open);
    }
    const std::uint64_t last = std::uint64_t{1} << highest(feeds);
    lineFlags(region & ~(last | (last - 1)));
    applyMarks(region);
}

// Applies the rule of a stop that leads no keyword: a quote, a brace, or the
// "*" or "/" of a comment mark. Returns the position of the next byte to
// look at (after a literal, the byte after its end).
std::size_t CppAnalyzer::stopAt(std::size_t i) {
    switch (data_[i]) {
    case '"':
    case '\'': // rule 3
        return inComment() ? i + 1 : literal(i);
    case '*': // rule 5
        if (at(i + 1) == '/') {
            s_.block = false;
            if (s_.blockStartLine == s_.lines) {
                s_.closedComment = true;
            }
        }
        return i + 1;
    case '/': // rule 6
        if (!cMode_ && at(i + 1) == '/') {
            s_.lineComment = true;
        }
        if (at(i + 1) == '*' && !s_.lineComment) {
            s_.block = true;
            s_.blockStartLine = s_.lines;
        }
        return i + 1;
    case '{': // rule 7
        if (!inComment()) {
            openBrace(i);
        }
        break;
    case '}': // rule 8
        if (!inComment()) {
            closeBrace();
        }
        break;
    default: return i + 1; // the masks stop at no other byte
    }
    // A brace may lead a keyword.
    if (((m_.wordStarts >> (i - base_)) & 1) != 0 && !inComment()) {
        keywordsAt(i + 1);
    }
    return i + 1;
}

// The stops of the block that can change anything in the current state.
// Inside a comment, quotes, braces and keywords do nothing, and their bytes
// count as the comment's bulk: only the comment marks matter, and the line
// feed that ends a line comment (not one inside a block comment).
__attribute__((always_inline)) inline std::uint64_t CppAnalyzer::stopsNow() const {
    if (!inComment()) {
        return m_.stops;
    }
    return s_.block ? m_.commentMarks : m_.commentMarks | m_.lineFeeds;
}

mtrc_lines* CppAnalyzer::run(FoundFunctions* functions) {
    found_ = functions;
    std::size_t i = 0;
    while (i < size_) {
        // Bytes between stops go in bulk, each stop by its rule. A literal may
        // run past the block; the next block then starts after it.
        loadBlock(i);
        std::uint64_t live = ~std::uint64_t{0};
        for (;;) {
            const std::uint64_t stops = stopsNow() & live;
            if (stops == 0) {
                applyRegion(live);
                i = std::min(size_, base_ + 64);
                break;
            }
            const unsigned q = lowest(stops);
            if (((m_.keywords | m_.lineFeeds) >> q) & 1) {
                // The byte before a keyword's letters, or the line feed that
                // ends a line comment, goes with the bulk; then, before
                // letters, the keyword test (the letters exist: they were
                // classified; a line feed may be the buffer's last byte).
                applyRegion(live & (below(q) | (std::uint64_t{1} << q)));
                i = base_ + q + 1;
                if (((m_.keywords >> q) & 1) != 0 && !inComment()) {
                    keywordsAt(i);
                }
            } else {
                applyRegion(live & below(q));
                i = stopAt(base_ + q);
            }
            if (i >= base_ + 64 || i >= size_) {
                break;
            }
            live = ~below(static_cast<unsigned>(i - base_));
        }
    }
    if (size_ == 0 || data_[size_ - 1] != '\n') {
        lineEnd();
    }
    scans_.endOfFile();

    auto* result = new mtrc_lines{}; // the last allocation: nothing can fail after it
    result->lines = clampInt(s_.lines);
    result->comments = clampInt(s_.comments);
    result->blanks = clampInt(s_.blanks);
    result->effective = clampInt(s_.effective);
    result->functions = clampInt(s_.functions);
    result->cc_min = s_.ccMin < 0 ? 0 : clampInt(s_.ccMin);
    result->cc_max = clampInt(s_.ccMax);
    result->cc_avg = s_.functions == 0 ? 0 : clampInt(s_.ccSum / s_.functions);
    result->classes = clampInt(s_.classes);
    result->structs = clampInt(s_.structs);
    result->class_list = classList_;
    classList_ = nullptr;
    return result;
}

} // namespace

// Analyses the buffer with this build of the pass.
mtrc_lines* analyze(const unsigned char* data, std::size_t size, bool cMode,
                    FoundFunctions* functions, bool wantClasses) {
    CppAnalyzer analyzer(data, size, cMode, functions != nullptr, wantClasses);
    return analyzer.run(functions);
}
