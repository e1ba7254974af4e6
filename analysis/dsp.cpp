// The project file readers: Developer Studio (.dsp) and Visual Basic (.vbp).
//
// Rules:
//  1. The project file must pass the source check (it opens, holds at least
//     19 bytes, and the extension list is not empty once trimmed); it is then
//     read whole.
//  2. A source line is one that follows a line feed, has at least ten bytes
//     after that line feed, and whose first six bytes are "SOURCE" exactly
//     (upper case, not indented). The first line of the file never counts.
//  3. The value starts after "SOURCE" and any run of "=", spaces and tabs,
//     and ends before the next carriage return or line feed, or at the end of
//     the file. A value that begins with a double quote ends at the next one
//     (what follows on the line is ignored); without a second quote it is
//     the rest of the value after the first.
//  4. The value is tested against every extension in list order. For each
//     match, the value (its backslashes turned into separators) is joined to
//     the project file's folder and its "." and ".." segments are resolved;
//     if that file opens, a record of it goes in front of the list. A file
//     that does not open as written is looked for with letter case ignored,
//     component by component, as the project's Windows origin expects; every
//     folder that matches a component is tried, and the file is listed under
//     its name on disk when exactly one complete path opens. Files that do
//     not open are passed over without a word.
//  5. The scan goes on at the byte that ended the value, so with bare line
//     feeds that line feed can begin the next source line.
//
// The Visual Basic project (.vbp) reader shares rules 1 and 4: its files are
// named by lines that begin with "Module=", "Class=" (both "Name; path"),
// "Form=", "UserControl=", "PropertyPage=", "UserDocument=" or "Designer="
// (the path alone), keys in exactly that letter case, on any line.
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "extlist.h"
#include "search.h"

namespace tarnel {

namespace {

constexpr std::string_view kSourceKeyword = "SOURCE";
constexpr std::size_t kBytesAfterLineFeed = 10;

bool isValueLead(unsigned char c) {
    return c == '=' || c == ' ' || c == '\t';
}

// Splits a path into its segments, dropping empty and "." segments and
// resolving ".." against the segment before it. In an absolute path ".."
// at the root stays at the root; in a relative one leading ".." are kept.
std::vector<std::string> resolvedSegments(std::string_view path) {
    const bool absolute = !path.empty() && path.front() == kPathSeparator;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(kPathSeparator, start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.emplace_back(segment);
        } else if (!segment.empty() && segment != ".") {
            segments.emplace_back(segment);
        }
        start = end + 1;
    }
    return segments;
}

std::string joinSegments(bool absolute, const std::vector<std::string>& segments) {
    std::string path;
    if (absolute)
        path += kPathSeparator;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            path += kPathSeparator;
        path += segments[i];
    }
    return path;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    }
    return true;
}

// Looks for the path on disk with letter case ignored, one segment at a
// time. Every entry of a folder that equals the segment with case ignored is
// tried (a checkout may hold both COMMON/ and Common/), so the search is a
// walk over the matching folders; it succeeds when exactly one complete path
// names a file that opens, and fails when none or several do. A folder that
// cannot be listed keeps its segment as written, and so does "..".
class CaseSearch {
public:
    CaseSearch(const FileSystem& fs, const std::vector<std::string>& segments)
        : fs_(fs), segments_(segments) {}

    bool run(bool absolute, std::string& onDisk, int& size) {
        std::string prefix = absolute ? std::string(1, kPathSeparator) : std::string();
        visit(prefix, 0);
        if (found_ != 1 || tooMany_)
            return false;
        onDisk = std::move(path_);
        size = size_;
        return true;
    }

private:
    // Folders a search may list before it gives up: a tree whose links lead
    // back into themselves in several letter cases would otherwise make the
    // walk grow with every segment.
    static constexpr int kMaxListings = 4096;

    bool settled() const { return found_ > 1 || tooMany_; }

    // Tries the segments from `index` on below `prefix` (empty, or a folder
    // path that ends with the separator).
    void visit(std::string& prefix, std::size_t index) {
        const std::string& segment = segments_[index];
        const bool last = index + 1 == segments_.size();
        std::vector<DirEntry> entries;
        bool listed = false;
        if (segment != "..") {
            if (++listings_ > kMaxListings) {
                tooMany_ = true;
                return;
            }
            FileId self;
            listed = fs_.listDirectory(prefix.empty() ? "." : prefix, self, entries);
        }
        const std::size_t length = prefix.size();
        const auto tryName = [&](const std::string& name) {
            prefix += name;
            if (last) {
                int size = 0;
                if (openedFileSize(fs_, prefix.c_str(), size)) {
                    ++found_;
                    path_ = prefix;
                    size_ = size;
                }
            } else {
                prefix += kPathSeparator;
                visit(prefix, index + 1);
            }
            prefix.resize(length);
        };
        if (!listed) {
            tryName(segment);
            return;
        }
        for (const DirEntry& entry : entries) {
            if (settled())
                return;
            if ((last || entry.isDirectory) && equalIgnoringCase(entry.name, segment))
                tryName(entry.name);
        }
    }

    const FileSystem& fs_;
    const std::vector<std::string>& segments_;
    int listings_ = 0;
    bool tooMany_ = false;
    int found_ = 0;
    std::string path_;
    int size_ = 0;
};

// The value of a source line, from `begin` up to the line's end. A value that
// begins with a double quote ends at the next one, and the rest of the line
// is ignored; without a second quote it runs to the line's end.
std::string_view sourceValue(const unsigned char* data, std::size_t begin, std::size_t end) {
    std::string_view value(reinterpret_cast<const char*>(data) + begin, end - begin);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        value = value.substr(0, value.find('"'));
    }
    return value;
}

struct Reader {
    const FileSystem& fs;
    const std::vector<std::string>& exts;
    std::string_view base; // the project file's folder, with its final separator
    FileRecord*& files;

    // Lists the value once for every extension it matches; returns how
    // many records were added.
    int listValue(std::string_view value) {
        int added = 0;
        bool located = false;
        bool opens = false;
        int size = 0;
        std::string path;
        for (const std::string& ext : exts) {
            if (!hasExtension(value, ext))
                continue;
            if (!located) {
                opens = locate(value, path, size);
                located = true;
            }
            if (opens) {
                prependRecord(files, path, size);
                ++added;
            }
        }
        return added;
    }

    bool locate(std::string_view value, std::string& path, int& size) {
        std::string joined(base);
        for (char c : value)
            joined += c == '\\' ? kPathSeparator : c;
        const bool absolute = !joined.empty() && joined.front() == kPathSeparator;
        const std::vector<std::string> segments = resolvedSegments(joined);
        if (segments.empty())
            return false;
        path = joinSegments(absolute, segments);
        if (openedFileSize(fs, path.c_str(), size))
            return true;
        std::string onDisk;
        // The path as written did not open: the search may not list it either.
        if (!CaseSearch(fs, segments).run(absolute, onDisk, size) || onDisk == path)
            return false;
        path = std::move(onDisk);
        return true;
    }
};

} // namespace

namespace {

// Reads the project file of the search whole and hands its bytes to `scan`,
// which lists files through the reader; the checks, the base folder and the
// clean-up on running out of memory are the same for every project kind.
template <typename Scan> int readProjectFile(const FileSystem& fs, mtrc_search* search, Scan scan) {
    if (!search)
        return -1;
    if (!checkProjectFileSource(fs, search->path, search->exts))
        return -1;
    FileRecord* const before = search->files;
    try {
        const std::vector<std::string> exts = splitExtensions(search->exts);
        const std::string_view projectPath(search->path);
        const std::size_t slash = projectPath.rfind(kPathSeparator);
        const std::string_view base =
            slash == std::string_view::npos ? std::string_view() : projectPath.substr(0, slash + 1);

        WholeFile file(fs, search->path);
        if (!file.ok())
            return -1;
        Reader reader{fs, exts, base, search->files};
        return scan(file.data(), file.size(), reader);
    } catch (const std::bad_alloc&) {
        search->files = releaseRecords(search->files, before);
        return -1;
    }
}

// The keys of a Visual Basic project (.vbp) line that name one of its files.
// "Module" and "Class" values are "Name; path"; the others are the path alone.
struct VbpKey {
    std::string_view key; // with its equals sign
    bool named;
};
constexpr VbpKey kVbpKeys[] = {
    {"Module=", true},       {"Class=", true},         {"Form=", false},
    {"UserControl=", false}, {"PropertyPage=", false}, {"UserDocument=", false},
    {"Designer=", false},
};

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The path a .vbp line names, or empty when the line names none.
std::string_view vbpLinePath(std::string_view line) {
    for (const VbpKey& key : kVbpKeys) {
        if (!line.starts_with(key.key))
            continue;
        std::string_view value = line.substr(key.key.size());
        if (key.named) {
            const std::size_t semicolon = value.find(';');
            if (semicolon == std::string_view::npos)
                return {};
            value.remove_prefix(semicolon + 1);
        }
        value = trimBlanks(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

int getFromDsp(const FileSystem& fs, mtrc_search* search) {
    return readProjectFile(
        fs, search, [](const unsigned char* data, std::size_t size, Reader& reader) {
            int added = 0;
            for (std::size_t p = 0; p < size; ++p) {
                if (data[p] != '\n' || size - p - 1 < kBytesAfterLineFeed ||
                    std::memcmp(data + p + 1, kSourceKeyword.data(), kSourceKeyword.size()) != 0)
                    continue;
                std::size_t begin = p + 1 + kSourceKeyword.size();
                while (begin < size && isValueLead(data[begin]))
                    ++begin;
                std::size_t end = begin;
                while (end < size && data[end] != '\r' && data[end] != '\n')
                    ++end;
                added += reader.listValue(sourceValue(data, begin, end));
                // Go on at the byte that ended the value.
                p = end - 1;
            }
            return added;
        });
}

int getFromVbp(const FileSystem& fs, mtrc_search* search) {
    return readProjectFile(
        fs, search, [](const unsigned char* data, std::size_t size, Reader& reader) {
            const std::string_view text(reinterpret_cast<const char*>(data), size);
            int added = 0;
            std::size_t begin = 0;
            while (begin < text.size()) {
                std::size_t end = text.find_first_of("\r\n", begin);
                if (end == std::string_view::npos)
                    end = text.size();
                const std::string_view path = vbpLinePath(text.substr(begin, end - begin));
                if (!path.empty())
                    added += reader.listValue(path);
                begin = end + 1;
            }
            return added;
        });
}

} // namespace tarnel
