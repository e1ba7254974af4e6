/*
 * Saves a byte buffer to a file through the core's all-or-nothing writer, as one call.
 */
#include "WholeFile.h"

#include <string_view>

#include "NameText.h"
#include "run/core/file_writer.h"

bool WriteWholeFile(const QString& path, QByteArrayView bytes, const kestrum::FileSystem& fs) {
    kestrum::OutputFile file(fs);
    // A failed open or write skips the later steps, so commit runs only after a full write.
    return file.open(ToNameBytes(path)) &&
           file.write(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))) &&
           file.commit();
}
