#include "project/core/source_path.h"

namespace kestrum {

bool isDirectorySource(std::string_view path) {
    return !path.empty() && path.back() == kSeparator;
}

} // namespace kestrum
