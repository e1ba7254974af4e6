/*
 * Reads and writes the project file's line format. SOURCE_EXT and SOURCE_SUB lines set values that
 * carry over to each later SOURCE_DIR or SOURCE_DSP line, and any other line after a source
 * becomes one of that source's cleared names. parseProjectFile cuts the text at carriage returns
 * and feeds each line to a Scanner. isProjectFileText checks the line endings and the first
 * keyword and requires at least one source. formatProjectFile writes each source back as a full
 * block. ClearedFiles hashes and compares names with ASCII letter case folded, the same folding
 * samePathIgnoringCase uses.
 */
#include "project/core/project_file.h"

#include "run/core/input_file.h"

namespace kestrum {

namespace {

constexpr std::string_view kExtKey = "SOURCE_EXT";
constexpr std::string_view kSubKey = "SOURCE_SUB";
constexpr std::string_view kDirKey = "SOURCE_DIR";
constexpr std::string_view kDspKey = "SOURCE_DSP";

// The line from `pos` on, or empty when it is shorter.
std::string_view from(std::string_view line, std::size_t pos) {
    return line.size() > pos ? line.substr(pos) : std::string_view{};
}

char upper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

struct Scanner {
    std::vector<ProjectSource> sources;
    std::string exts; // carried from block to block
    int subdirs = 1;  // carried from block to block
    bool haveSource = false;

    void process(std::string_view line) {
        // Every key is exactly 10 characters; a shorter line is compared whole and matches none of
        // them.
        const std::string_view key = line.substr(0, 10);
        if (key == kExtKey) {
            // The value begins after the key and one separating character, at position 11.
            exts = from(line, 11);
        } else if (key == kSubKey) {
            // Only an exact "0" turns subdirectories off: "SOURCE_SUB 2" or an empty value gives
            // 1.
            subdirs = from(line, 11) == "0" ? 0 : 1;
        } else if (key == kDirKey || key == kDspKey) {
            ProjectSource source;
            source.exts = exts;
            source.subdirs = subdirs;
            // Position 11 holds the check flag and the path starts at 12 with nothing between
            // them: "SOURCE_DIR 1src" is checked with path "src/", and "SOURCE_DIR 0x" is
            // unchecked.
            source.checked = !(line.size() > 11 && line[11] == '0');
            source.path = from(line, 12);
            // The trailing '/' is what formatProjectFile uses to write the source back as
            // SOURCE_DIR rather than SOURCE_DSP.
            if (key == kDirKey && !source.path.empty() && source.path.back() != '/')
                source.path += '/';
            sources.push_back(std::move(source));
            haveSource = true;
        } else if (haveSource) {
            sources.back().cleared.emplace_back(line);
        }
    }
};

bool isKeywordLine(std::string_view line) {
    const std::string_view key = line.substr(0, 10);
    return key == kExtKey || key == kSubKey || key == kDirKey || key == kDspKey;
}

} // namespace

std::vector<ProjectSource> parseProjectFile(std::string_view contents) {
    Scanner scanner;
    std::string withoutLineFeeds;
    std::size_t start = 0;
    // Only carriage returns end lines; text after the last one is no line.
    for (std::size_t cr = contents.find('\r'); cr != std::string_view::npos;
         start = cr + 1, cr = contents.find('\r', start)) {
        std::string_view line = contents.substr(start, cr - start);
        if (line.find('\n') != std::string_view::npos) {
            // Line feeds are dropped wherever they stand.
            withoutLineFeeds.clear();
            for (char ch : line)
                if (ch != '\n')
                    withoutLineFeeds += ch;
            // process copies whatever it keeps into strings, so reusing this buffer for the next
            // line leaves earlier results intact.
            line = withoutLineFeeds;
        }
        scanner.process(line);
    }
    return std::move(scanner.sources);
}

bool isProjectFileText(std::string_view contents) {
    if (contents.empty())
        return true;
    // The text must end in a carriage return, with or without a line feed after it.
    if (contents.back() != '\r' && !contents.ends_with("\r\n"))
        return false;
    if (contents.find('\0') != std::string_view::npos)
        return false;
    // Every line feed must directly follow a carriage return; one at position 0 fails.
    for (std::size_t lf = contents.find('\n'); lf != std::string_view::npos;
         lf = contents.find('\n', lf + 1))
        if (lf == 0 || contents[lf - 1] != '\r')
            return false;
    // Only the first 10 characters of the whole text are checked, so the file must open with a
    // keyword line.
    if (!isKeywordLine(contents))
        return false;
    // Keyword lines alone are not enough; at least one SOURCE_DIR or SOURCE_DSP line must be
    // present.
    return !parseProjectFile(contents).empty();
}

std::string formatProjectFile(const std::vector<ProjectSource>& sources) {
    std::string out;
    for (const ProjectSource& s : sources) {
        out += "SOURCE_EXT ";
        out += s.exts;
        out += "\r\nSOURCE_SUB ";
        out += std::to_string(s.subdirs);
        out += "\r\n";
        out += !s.path.empty() && s.path.back() == '/' ? "SOURCE_DIR " : "SOURCE_DSP ";
        // The flag and the path are written with no space between them, the layout that the
        // parser's positions 11 and 12 expect.
        out += s.checked ? '1' : '0';
        out += s.path;
        out += "\r\n";
        for (const std::string& file : s.cleared) {
            out += file;
            out += "\r\n";
        }
    }
    return out;
}

ClearedFiles::ClearedFiles(const std::vector<std::string>& lines) {
    lines_.reserve(lines.size());
    // Names that FoldedEqual finds equal end up as a single entry when the container uses
    // FoldedHash and FoldedEqual.
    for (const std::string& line : lines)
        lines_.insert(line);
}

void ClearedFiles::add(std::string_view line) {
    lines_.emplace(line);
}

bool ClearedFiles::contains(std::string_view path) const {
    return lines_.find(path) != lines_.end();
}

std::size_t ClearedFiles::FoldedHash::operator()(std::string_view text) const {
    // FNV-1a over the upper-cased bytes.
    std::size_t hash = 14695981039346656037ull;
    for (char ch : text) {
        // Folding before hashing gives names that differ only in ASCII case the same hash, which
        // hashing with FoldedEqual requires.
        hash ^= static_cast<unsigned char>(upper(ch));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool samePathIgnoringCase(std::string_view a, std::string_view b) {
    // Paths of different lengths never match; only A to Z are folded.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // "MAIN.CPP" ends with ".cpp" here; a suffix longer than the text returns false before any
    // comparison.
    return text.size() >= suffix.size() &&
           samePathIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

bool ClearedFiles::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return samePathIgnoringCase(a, b);
}

bool readWholeFile(const std::string& path, std::string& contents, std::string& error) {
    return readInputFile(path, kListFileLimit, contents, error);
}

std::string projectWindowTitle(std::string_view projectPath) {
    if (projectPath.empty())
        return "Untitled - Kestrum";
    // Only '/' counts as a separator: "dir/x" gives "x - Kestrum", and a path without one is used
    // whole.
    const auto slash = projectPath.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? projectPath : projectPath.substr(slash + 1);
    return std::string(name) + " - Kestrum";
}

std::string saveChangesQuestion(std::string_view projectPath) {
    return "Save your changes to " +
           (projectPath.empty() ? std::string("Untitled") : std::string(projectPath)) + " ?";
}

std::string cantOpenProjectText(std::string_view path) {
    return "Can't open project: " + std::string(path);
}

} // namespace kestrum
