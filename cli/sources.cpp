#include "cli/sources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "cli/exclusions.h"
#include "cli/git_filter.h"
#include "extlist.h"
#include "filelayer.h"
#include "project/core/project_file.h"
#include "project/core/source_path.h"
#include "run/core/collect.h"
#include "run/core/input_file.h"
#include "run/core/search_record.h"
#include "search.h"

namespace kestrum {

namespace {

bool emptyExtensionList(std::string_view list) {
    return list.find_first_not_of(" ;") == std::string_view::npos;
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The upper-case extensions of a list, split as the directory search splits
// them (trimmed first, so "C;" is the one extension ".C").
std::vector<std::string> extensionsOf(const std::string& list) {
    std::vector<char> buffer(list.begin(), list.end());
    buffer.push_back('\0');
    tarnel::trimExtensionText(buffer.data());
    return tarnel::splitExtensions(buffer.data());
}

// Why a project file source could not be read, or empty when it reads.
std::string projectFailure(const std::string& path) {
    InputFile file;
    if (!file.open(path))
        return "cannot read project file: " + file.error();
    if (file.size() < 19)
        return "cannot read project file: too short to be a project file";
    return {};
}

const tarnel::FileSystem& fileSystemOf(const SourceRules& rules) {
    return rules.fs ? *rules.fs : tarnel::posixFileSystem();
}

} // namespace

// The identities (device, inode) of the files taken, in one open-addressed
// table: one block to grow and to free, where a node per file would leave
// tens of thousands of small blocks for the allocator to gather later.
struct SourceCollector::Identities {
    struct Slot {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // Adds the identity; false when it was there already.
    bool add(std::uint64_t device, std::uint64_t inode) {
        // No file has inode 0, so it marks a free slot; the identity (0, 0)
        // itself is kept aside.
        if (device == 0 && inode == 0) {
            const bool first = !zeroSeen;
            zeroSeen = true;
            return first;
        }
        if (2 * (count + 1) > slots.size())
            grow();
        if (!place(device, inode))
            return false;
        ++count;
        return true;
    }

private:
    // The files of a folder mostly have neighbouring inodes: eight
    // neighbours share a group of eight slots (two cache lines), and the
    // groups are spread over the table. A slot scattered for every file
    // would cost a miss of the cache for nearly every file of a large tree.
    static std::size_t hashOf(std::uint64_t device, std::uint64_t inode) {
        std::uint64_t h = ((inode >> 3) ^ (device << 32 | device >> 32)) * 0x9e3779b97f4a7c15ULL;
        return static_cast<std::size_t>((h ^ (h >> 29)) << 3 | (inode & 7));
    }

    // Puts the identity in its slot; false when it is there already.
    bool place(std::uint64_t device, std::uint64_t inode) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hashOf(device, inode) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.device == 0 && slot.inode == 0) {
                slot = {device, inode};
                return true;
            }
            if (slot.device == device && slot.inode == inode)
                return false;
        }
    }

    void grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 4096 : 2 * old.size(), Slot{});
        for (const Slot& slot : old)
            if (slot.device != 0 || slot.inode != 0)
                place(slot.device, slot.inode);
    }

    std::vector<Slot> slots; // a power of two long, at most half full
    std::size_t count = 0;
    bool zeroSeen = false;
};

SourceCollector::SourceCollector(const SourceRules& rules, FileSink sink)
    : rules_(rules), sink_(std::move(sink)), seen_(new Identities) {}

SourceCollector::~SourceCollector() {
    delete seen_;
}

void SourceCollector::endWalk() {
    delete seen_;
    seen_ = nullptr;
    rules_.git = nullptr;
}

void SourceCollector::accept(WorkFile&& file) {
    ++found_;
    if (sink_)
        sink_(std::move(file));
    else
        collection_.files.push_back(std::move(file));
}

std::vector<std::size_t> SourceCollector::runOrder() const {
    std::vector<std::size_t> order(found_);
    for (std::size_t i = 0; i < found_; ++i)
        order[i] = i;
    for (const auto& [first, end] : reversed_)
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(first),
                     order.begin() + static_cast<std::ptrdiff_t>(end));
    return order;
}

Collection SourceCollector::take() {
    if (!sink_) {
        for (const auto& [first, end] : reversed_)
            std::reverse(collection_.files.begin() + static_cast<std::ptrdiff_t>(first),
                         collection_.files.begin() + static_cast<std::ptrdiff_t>(end));
        reversed_.clear();
    }
    return std::move(collection_);
}

bool SourceCollector::leftOutByRules(const std::string& path, std::string_view relative) {
    if (rules_.exclusions && rules_.exclusions->fileExcluded(relative))
        return true;
    return rules_.git && rules_.git->excluded(path);
}

// Takes the file unless it was taken before (same device and inode): the
// first place a file is reached names it. A file whose identity the listing
// did not give is asked for it; one that cannot be asked is taken, and its
// measurement says what is wrong with it.
void SourceCollector::addFound(WorkFile&& file, std::uint64_t device, std::uint64_t inode,
                               bool known) {
    if (!known) {
        struct stat st {};
        if (::stat(file.path.c_str(), &st) == 0) {
            device = st.st_dev;
            inode = st.st_ino;
            known = true;
        }
    }
    if (known && seen_ != nullptr && !seen_->add(device, inode))
        return;
    accept(std::move(file));
}

// The walk of one directory source: prunes the folders the rules leave out,
// notes the folders that cannot be listed and takes the files as it meets
// them.
class SourceCollector::Walker final : public tarnel::WalkVisitor {
public:
    Walker(SourceCollector& owner, const std::string& top, GitFilter* git,
           const ClearedFiles* cleared)
        : owner_(owner), top_(top), exclusions_(owner.rules_.exclusions), git_(git),
          cleared_(cleared) {}

    bool enterDirectory(const std::string& dir) override {
        if (dir.size() <= top_.size())
            return true;
        const std::string_view relative = std::string_view(dir).substr(top_.size());
        if (exclusions_ && exclusions_->folderExcluded(relative))
            return false;
        return !(git_ && git_->folderExcluded(dir));
    }

    void unlistable(const std::string& dir) override {
        unlisted.emplace_back(dir, errno ? errno : EIO);
    }

    bool listed(const std::string& dir, const std::vector<tarnel::DirEntry>& entries) override {
        if (!git_ || dir.size() <= top_.size())
            return true;
        const bool holdsGit =
            std::any_of(entries.begin(), entries.end(),
                        [](const tarnel::DirEntry& e) { return e.name == ".git"; });
        return !git_->folderListed(dir, holdsGit);
    }

    void file(const std::string& path, const tarnel::FileId& id) override {
        ++matched;
        // A name matching several extensions comes once for each.
        if (path == last_)
            return;
        last_ = path;
        if (cleared_ && cleared_->contains(path))
            return;
        if (exclusions_ && exclusions_->fileExcluded(std::string_view(path).substr(top_.size())))
            return;
        if (git_ && git_->excluded(path))
            return;
        owner_.addFound(WorkFile(path, top_.size()), id.device, id.inode, id != tarnel::FileId{});
    }

    int matched = 0;
    std::vector<std::pair<std::string, int>> unlisted; // folder and the system's error

private:
    SourceCollector& owner_;
    const std::string& top_;
    const Exclusions* exclusions_;
    GitFilter* git_;
    const ClearedFiles* cleared_;
    std::string last_;
};

std::string SourceCollector::addDirectory(const std::string& dir, const std::string& exts,
                                          bool subdirs, const std::string& shownName,
                                          const ClearedFiles* cleared) {
    if (emptyExtensionList(exts))
        return shownName + ": the extension list is empty";
    // A folder named as a source is measured even when git ignores it as a
    // whole: the rules then apply to nothing inside it. Only the tracked mode
    // keeps its meaning there.
    GitFilter* git = rules_.git;
    if (git && git->mode() == GitFilter::Mode::Ignored && git->folderIgnored(dir))
        git = nullptr;
    const std::size_t first = found_;
    Walker walker(*this, dir, git, cleared);
    tarnel::walkDirectoryTree(fileSystemOf(rules_), dir, extensionsOf(exts), subdirs, walker);
    for (const auto& [folder, error] : walker.unlisted) {
        if (folder == dir)
            return shownName + ": cannot search directory: " + std::strerror(error);
        collection_.leftOut.push_back(folder + ": folder left out: " + std::strerror(error));
    }
    if (walker.matched == 0)
        return shownName + ": no files meeting extensions " + exts;
    // The search lists a directory's files in reverse walk order, and so
    // does the run; the walk order is the first come.
    reversed_.emplace_back(first, found_);
    return {};
}

std::string SourceCollector::addProjectFile(const std::string& path, const std::string& exts,
                                            bool vbp, const std::string& shownName,
                                            const ClearedFiles* cleared) {
    const SearchHandle search(newSearch(path, exts, 0));
    const tarnel::FileSystem& fs = fileSystemOf(rules_);
    const int found = !search ? -1
                      : vbp   ? tarnel::getFromVbp(fs, search.get())
                              : tarnel::getFromDsp(fs, search.get());
    if (found < 0) {
        std::string why = projectFailure(path);
        if (why.empty())
            why = emptyExtensionList(exts) ? "the extension list is empty" : "cannot be searched";
        return shownName + ": " + why;
    }
    if (found == 0)
        return shownName + ": no files meeting extensions " + exts;
    const std::string base = directoryOf(path) + "/";
    std::vector<std::string> listed; // list order: the project's last line first
    for (const FileRecord* r = search->files; r; r = r->next)
        listed.emplace_back(r->path);
    // The first place reached is the project's first line: ask in that order.
    const std::size_t first = found_;
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        const std::string& file = *it;
        if (cleared && cleared->contains(file))
            continue;
        WorkFile found(file, file.starts_with(base) ? base.size() : 0);
        if (leftOutByRules(file, found.relative()))
            continue;
        addFound(std::move(found), 0, 0, false);
    }
    reversed_.emplace_back(first, found_);
    return {};
}

void SourceCollector::addQvd(const std::string& qvd) {
    std::string contents, error;
    if (!readWholeFile(qvd, contents, error))
        throw SourceError{qvd + ": cannot open project: " + error};
    if (!isProjectFileText(contents))
        throw SourceError{"not a project file: " + qvd};
    const std::string base = directoryOf(qvd);
    for (const ProjectSource& source : parseProjectFile(contents)) {
        if (!source.checked)
            continue;
        if (source.path.empty())
            throw SourceError{qvd + ": a source without a path"};
        // Paths in a project are absolute; a relative one is taken from the
        // project file's folder.
        const std::string path = absolutePath(source.path, base);
        const ClearedFiles cleared(source.cleared);
        const ClearedFiles* clearedFiles = cleared.empty() ? nullptr : &cleared;
        // A source that is gone is left out; the project's others are measured.
        std::string why =
            path.back() == '/'
                ? addDirectory(path, source.exts, source.subdirs != 0, path, clearedFiles)
                : addProjectFile(path, source.exts, false, path, clearedFiles);
        if (!why.empty())
            collection_.leftOut.push_back(std::move(why));
    }
}

void SourceCollector::addSource(const std::string& source, const std::string& named) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0)
        throw SourceError{source + ": " + std::strerror(errno)};
    std::string why;
    if (S_ISDIR(st.st_mode)) {
        std::string dir = source;
        if (dir.back() != '/')
            dir += '/';
        why = addDirectory(dir, rules_.exts, rules_.subdirs, source, nullptr);
    } else if (endsWithIgnoringCase(source, ".qvd")) {
        addQvd(source);
    } else if (endsWithIgnoringCase(source, ".dsp") || endsWithIgnoringCase(source, ".vbp")) {
        why = addProjectFile(source, rules_.exts, endsWithIgnoringCase(source, ".vbp"), source,
                             nullptr);
    } else {
        // A file named on its own is measured whatever the rules say.
        addFound(WorkFile(source, named), st.st_dev, st.st_ino, true);
    }
    if (!why.empty())
        throw SourceError{why};
}

void SourceCollector::addListedFile(const std::string& path, const std::string& named) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        collection_.leftOut.push_back(named + ": " + std::strerror(errno));
        return;
    }
    addFound(WorkFile(path, named), st.st_dev, st.st_ino, true);
}

std::vector<std::string> splitFileList(const std::string& text, bool nulSeparated) {
    std::vector<std::string> names;
    const char separator = nulSeparated ? '\0' : '\n';
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(separator, begin);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(begin, end - begin);
        if (!nulSeparated && name.ends_with('\r'))
            name.pop_back();
        if (!name.empty())
            names.push_back(std::move(name));
        begin = end + 1;
    }
    return names;
}

} // namespace kestrum
