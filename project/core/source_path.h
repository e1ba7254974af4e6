// What a source path says about its source: the separator that ends a
// directory source's path, and the test for it. The project tree, the
// project file and the source collection all follow this one rule.
#pragma once

#include <string_view>

namespace kestrum {

// The directory separator: a source path that ends with it is a directory.
inline constexpr char kSeparator = '/';

// True when the source path names a directory (it ends with the separator);
// any other path is a project file.
bool isDirectorySource(std::string_view path);

} // namespace kestrum
