#include "cli/git_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace kestrum {

namespace {

// The index file's layout: a header, the entries, extensions, and the
// checksum of all that (SHA-1, the only kind the libgit2 in use reads).
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kObjectNameSize = 20;
// An entry's fixed part: times, device, inode, mode, owner, size, object
// name, flags; then, with the extended flag, two more bytes of flags.
constexpr std::size_t kEntryFixedSize = 62;
constexpr std::size_t kModeOffset = 24;
constexpr std::size_t kFlagsOffset = 60;
constexpr unsigned kExtendedFlag = 0x4000;
constexpr unsigned kStageMask = 0x3000;
constexpr std::uint32_t kModeTypeMask = 0170000;
constexpr std::uint32_t kDirectoryMode = 0040000; // a sparse index's folder entry
// Version 4's rebuilt paths may take at most this many bytes for each byte
// of the file.
constexpr std::size_t kMaxRebuiltPerByte = 16;

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

std::uint64_t bigEndian64(const unsigned char* p) {
    return std::uint64_t{bigEndian32(p)} << 32 | bigEndian32(p + 4);
}

unsigned bigEndian16(const unsigned char* p) {
    return unsigned{p[0]} << 8 | unsigned{p[1]};
}

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// A number of index version 4's path compression, as git writes it: seven
// bits a byte, most significant first, each continued group counting one
// more. False when it runs past `end` or overflows.
bool readVarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& value) {
    if (p >= end)
        return false;
    unsigned char c = *p++;
    value = c & 127;
    while ((c & 128) != 0) {
        ++value;
        if (value == 0 || (value >> 57) != 0 || p >= end)
            return false;
        c = *p++;
        value = (value << 7) + (c & 127);
    }
    return true;
}

// The size of a compressed bitmap (git's EWAH form) at `p`: the count of
// its bits, the count of its 64-bit words, the words, and the place of the
// last run word; 0 when it does not fit in `available` bytes.
std::size_t bitmapSize(const unsigned char* p, std::size_t available) {
    if (available < 8)
        return 0;
    const std::size_t size = 12 + std::size_t{bigEndian32(p + 4)} * 8;
    return size <= available ? size : 0;
}

// The positions of the set bits of a compressed bitmap (checked whole by
// bitmapSize), each below `limit`. Its words come in groups: a run word
// (bit 0 the bit of the run, bits 1 to 32 the run's length in words, bits
// 33 to 63 the count of words that follow it as they stand), then those
// words. False for a bit at `limit` or above, or a group past the end.
bool setBits(std::string_view bitmap, std::size_t limit, std::vector<std::size_t>& bits) {
    if (bitmap.empty())
        return true;
    const unsigned char* words = bytesOf(bitmap) + 8;
    const std::uint32_t count = bigEndian32(bytesOf(bitmap) + 4);
    // Positions past the limit are only ever refused: they saturate there
    // instead of overflowing.
    std::uint64_t position = 0;
    const auto advance = [&position, limit](std::uint64_t bitCount) {
        position = std::min<std::uint64_t>(position + bitCount, std::uint64_t{limit} + 1);
    };
    for (std::uint32_t i = 0; i < count;) {
        const std::uint64_t run = bigEndian64(words + 8 * std::size_t{i++});
        const std::uint64_t runBits = ((run >> 1) & 0xffffffffu) * 64;
        const std::uint64_t literals = run >> 33;
        if ((run & 1) != 0) {
            if (position + runBits > limit)
                return false;
            for (std::uint64_t k = 0; k < runBits; ++k)
                bits.push_back(static_cast<std::size_t>(position + k));
        }
        advance(runBits);
        if (literals > count - i)
            return false;
        for (std::uint64_t k = 0; k < literals; ++k, advance(64)) {
            for (std::uint64_t word = bigEndian64(words + 8 * std::size_t{i++}); word != 0;
                 word &= word - 1) {
                const std::uint64_t bit = position + static_cast<unsigned>(std::countr_zero(word));
                if (bit >= limit)
                    return false;
                bits.push_back(static_cast<std::size_t>(bit));
            }
        }
    }
    return true;
}

// One index file's entries in its own order, and, for a split index, the
// link to its shared part.
struct IndexFile {
    std::vector<IndexPaths::Entry> entries;
    bool linked = false;           // a split index
    std::string_view sharedObject; // the shared part's object name; empty: none needed
    std::string_view deletedBitmap, replacedBitmap;
};

// Reads the index file `bytes` (kept by the caller as long as the entries);
// version 4's paths are rebuilt into a string added to `storage`.
bool readIndexFile(std::string_view bytes, std::list<std::string>& storage, IndexFile& out) {
    if (bytes.size() < kHeaderSize + kObjectNameSize)
        return false;
    const unsigned char* const base = bytesOf(bytes);
    const unsigned char* const end = base + bytes.size() - kObjectNameSize;
    if (std::memcmp(base, "DIRC", 4) != 0)
        return false;
    const std::uint32_t version = bigEndian32(base + 4);
    const std::uint32_t count = bigEndian32(base + 8);
    if (version < 2 || version > 4)
        return false;
    // Each entry takes at least its fixed part and a byte: a count the file
    // cannot hold is refused before any memory is taken for it.
    if (count > static_cast<std::size_t>(end - base) / (kEntryFixedSize + 1))
        return false;
    out.entries.reserve(count);

    const unsigned char* p = base + kHeaderSize;
    std::string_view previous;     // versions 2 and 3: the path of the entry before
    std::string current;           // version 4: the same, as this entry's path is made from it
    std::string rebuilt;           // version 4: every path, one after another
    std::vector<std::size_t> ends; // version 4: where each path ends in `rebuilt`
    for (std::uint32_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(end - p) < kEntryFixedSize)
            return false;
        const unsigned flags = bigEndian16(p + kFlagsOffset);
        if ((bigEndian32(p + kModeOffset) & kModeTypeMask) == kDirectoryMode)
            return false; // a sparse index: its folders stand for the files below
        const unsigned char* name = p + kEntryFixedSize;
        if ((flags & kExtendedFlag) != 0) {
            if (version < 3 || end - name < 2)
                return false;
            name += 2;
        }
        const bool stageZero = (flags & kStageMask) == 0;
        // Lookups search by path, so an index out of git's order (by path,
        // byte by byte) is refused rather than searched wrongly.
        if (version < 4) {
            const auto* nul = static_cast<const unsigned char*>(
                std::memchr(name, '\0', static_cast<std::size_t>(end - name)));
            if (nul == nullptr)
                return false;
            const std::string_view path(reinterpret_cast<const char*>(name),
                                        static_cast<std::size_t>(nul - name));
            // Entries are padded with one to eight NULs to a multiple of
            // eight bytes.
            const std::size_t size = (static_cast<std::size_t>(name - p) + path.size() + 8) & ~7u;
            if (size > static_cast<std::size_t>(end - p) || path < previous)
                return false;
            out.entries.push_back({path, stageZero});
            previous = path;
            p += size;
        } else {
            // The bytes to take off the end of the path before, then what
            // follows them, NUL ended; no padding.
            std::uint64_t strip = 0;
            const unsigned char* q = name;
            if (!readVarint(q, end, strip) || strip > current.size())
                return false;
            const auto* nul = static_cast<const unsigned char*>(
                std::memchr(q, '\0', static_cast<std::size_t>(end - q)));
            if (nul == nullptr)
                return false;
            const std::size_t kept = current.size() - static_cast<std::size_t>(strip);
            const std::string_view added(reinterpret_cast<const char*>(q),
                                         static_cast<std::size_t>(nul - q));
            // Both paths share what was kept: the order is that of the rest.
            if (added < std::string_view(current).substr(kept))
                return false;
            current.resize(kept);
            current += added;
            // Kept bytes cost nothing in the file: a damaged or made-up file
            // could keep a long path for every entry and rebuild into far
            // more memory than it takes. Real indexes rebuild into less
            // than twice their size.
            if (rebuilt.size() + current.size() > kMaxRebuiltPerByte * bytes.size())
                return false;
            rebuilt += current;
            ends.push_back(rebuilt.size());
            out.entries.push_back({{}, stageZero});
            p = nul + 1;
        }
    }
    if (version == 4) {
        const std::string& paths = storage.emplace_back(std::move(rebuilt));
        std::size_t begin = 0;
        for (std::size_t k = 0; k < ends.size(); ++k) {
            out.entries[k].path = std::string_view(paths).substr(begin, ends[k] - begin);
            begin = ends[k];
        }
    }
    // Extensions up to the checksum. Those named with a capital letter only
    // add to what the entries say, and are passed over; of the others only
    // a split index's link to its shared part is known.
    while (p < end) {
        if (end - p < 8)
            return false;
        const std::uint32_t size = bigEndian32(p + 4);
        const unsigned char* data = p + 8;
        if (size > static_cast<std::size_t>(end - data))
            return false;
        if (std::memcmp(p, "link", 4) == 0) {
            // The shared part's object name (all zeros: none), then the
            // bitmaps of the shared entries deleted and replaced, if any.
            if (out.linked || size < kObjectNameSize)
                return false;
            out.linked = true;
            if (std::any_of(data, data + kObjectNameSize, [](unsigned char c) { return c != 0; }))
                out.sharedObject =
                    bytes.substr(static_cast<std::size_t>(data - base), kObjectNameSize);
            std::size_t at = kObjectNameSize;
            if (at < size) {
                const std::size_t deleted = bitmapSize(data + at, size - at);
                const std::size_t replaced =
                    deleted == 0 ? 0 : bitmapSize(data + at + deleted, size - at - deleted);
                if (replaced == 0 || at + deleted + replaced != size)
                    return false;
                const std::size_t offset = static_cast<std::size_t>(data - base) + at;
                out.deletedBitmap = bytes.substr(offset, deleted);
                out.replacedBitmap = bytes.substr(offset + deleted, replaced);
            }
        } else if (p[0] < 'A' || p[0] > 'Z') {
            return false;
        }
        p = data + size;
    }
    return true;
}

bool anyNameless(const std::vector<IndexPaths::Entry>& entries, std::size_t from) {
    return std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.end(),
                       [](const IndexPaths::Entry& e) { return e.path.empty(); });
}

std::string hexName(std::string_view object) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : object) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// git's comparison without case folds only the letters A to Z.
char smallLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool byPath(const IndexPaths::Entry& a, const IndexPaths::Entry& b) {
    return a.path < b.path;
}

} // namespace

bool IndexPaths::parse(std::string bytes, const SiblingReader& readSibling, bool ignoreCase) {
    ignoreCase_ = false;
    if (!parseEntries(std::move(bytes), readSibling))
        return false;
    ignoreCase_ = ignoreCase;
    if (ignoreCase)
        foldCase();
    return true;
}

void IndexPaths::foldCase() {
    std::size_t total = 0;
    for (const Entry& e : entries_)
        total += e.path.size();
    std::string& folded = storage_.emplace_back();
    folded.reserve(total);
    for (const Entry& e : entries_)
        std::transform(e.path.begin(), e.path.end(), std::back_inserter(folded), smallLetter);
    std::size_t at = 0;
    for (Entry& e : entries_) {
        const std::size_t size = e.path.size();
        e.path = std::string_view(folded).substr(at, size);
        at += size;
    }
    std::stable_sort(entries_.begin(), entries_.end(), byPath);
}

std::string_view IndexPaths::compared(std::string_view path, std::string& buffer) const {
    if (!ignoreCase_)
        return path;
    buffer.assign(path);
    std::transform(buffer.begin(), buffer.end(), buffer.begin(), smallLetter);
    return buffer;
}

bool IndexPaths::parseEntries(std::string bytes, const SiblingReader& readSibling) {
    storage_.clear();
    entries_.clear();
    const auto refuse = [this] {
        storage_.clear();
        entries_.clear();
        return false;
    };
    IndexFile own;
    if (!readIndexFile(storage_.emplace_back(std::move(bytes)), storage_, own))
        return refuse();
    if (!own.linked || own.sharedObject.empty()) {
        // Only a split index's replacements go without a name.
        if (anyNameless(own.entries, 0))
            return refuse();
        entries_ = std::move(own.entries);
        return true;
    }

    // A split index: the shared part's entries, less those deleted, with
    // the stages of those replaced (each replacement in turn, nameless, at
    // the front of this file's entries), and this file's other entries.
    std::string sharedBytes;
    if (!readSibling || !readSibling("sharedindex." + hexName(own.sharedObject), sharedBytes))
        return refuse();
    // The shared part ends with the object name the link gives.
    if (sharedBytes.size() < kObjectNameSize ||
        std::string_view(sharedBytes).substr(sharedBytes.size() - kObjectNameSize) !=
            own.sharedObject)
        return refuse();
    IndexFile shared;
    if (!readIndexFile(storage_.emplace_back(std::move(sharedBytes)), storage_, shared) ||
        shared.linked || anyNameless(shared.entries, 0))
        return refuse();
    const std::size_t sharedCount = shared.entries.size();
    std::vector<std::size_t> deleted, replaced;
    if (!setBits(own.deletedBitmap, sharedCount, deleted) ||
        !setBits(own.replacedBitmap, sharedCount, replaced) ||
        replaced.size() > own.entries.size() || anyNameless(own.entries, replaced.size()))
        return refuse();
    std::vector<char> state(sharedCount, 0); // 1 replaced, 2 deleted
    for (std::size_t k = 0; k < replaced.size(); ++k) {
        if (!own.entries[k].path.empty())
            return refuse();
        state[replaced[k]] = 1;
        shared.entries[replaced[k]].stageZero = own.entries[k].stageZero;
    }
    for (const std::size_t d : deleted) {
        if (state[d] == 1)
            return refuse(); // both replaced and deleted
        state[d] = 2;
    }
    entries_.reserve(sharedCount - deleted.size() + own.entries.size() - replaced.size());
    for (std::size_t k = 0; k < sharedCount; ++k)
        if (state[k] != 2)
            entries_.push_back(shared.entries[k]);
    const auto middle = static_cast<std::ptrdiff_t>(entries_.size());
    entries_.insert(entries_.end(),
                    own.entries.begin() + static_cast<std::ptrdiff_t>(replaced.size()),
                    own.entries.end());
    std::inplace_merge(entries_.begin(), entries_.begin() + middle, entries_.end(), byPath);
    return true;
}

std::vector<IndexPaths::Entry>::const_iterator IndexPaths::lowerBound(std::string_view path) const {
    return std::lower_bound(entries_.begin(), entries_.end(), path,
                            [](const Entry& e, std::string_view p) { return e.path < p; });
}

bool IndexPaths::tracks(std::string_view asked) const {
    std::string buffer;
    const std::string_view path = compared(asked, buffer);
    for (auto it = lowerBound(path); it != entries_.end() && it->path == path; ++it)
        if (it->stageZero)
            return true;
    return false;
}

bool IndexPaths::holdsBelow(std::string_view asked) const {
    std::string buffer;
    const std::string_view prefix = compared(asked, buffer);
    const auto it = lowerBound(prefix);
    return it != entries_.end() && it->path.substr(0, prefix.size()) == prefix;
}

} // namespace kestrum
