// What a source path says about its source: the separator that ends a
// directory source's path, and the test for it. The project tree, the
// project file and the source collection all follow this one rule. Here too
// is the one way a path is made absolute, for the command line, the source
// collection and the main window alike.
#pragma once

#include <string>
#include <string_view>

#include "run/core/file_system.h"

namespace kestrum {

// The directory separator: a source path that ends with it is a directory.
inline constexpr char kSeparator = '/';

// True when the source path names a directory (it ends with the separator);
// any other path is a project file.
bool isDirectorySource(std::string_view path);

// What absolutePath does with a ".." part.
enum class ParentParts {
    Keep, // left in place: through a link, ".." need not lead where the text says
    Fold, // takes the part before it away, as a purely textual clean-up does
};

// `path` made absolute against `base` (a relative path is taken from `base`;
// an empty base stands for the root), without "." parts and repeated
// separators. A path that ends with a separator or a "." part (or, folded, a
// ".." part) keeps a final separator; the root is "/".
std::string absolutePath(std::string_view path, std::string_view base,
                         ParentParts parents = ParentParts::Keep);

// The process's current directory, or an empty text when it cannot be told
// (it was removed, or its path is out of reach).
std::string currentDirectory(const FileSystem& fs = systemFileSystem());

} // namespace kestrum
