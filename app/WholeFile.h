// Writing a file the program saves (project file, text output, CSV export,
// chart image): all of it or nothing, by the core's writer, so that the
// program and the command line follow one set of rules. A regular file is
// replaced in one step by a complete new one that keeps its permissions; a
// link is followed; a device or FIFO is written straight.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "run/core/file_system.h"

// Writes the bytes to `path` (window text, turned into the name's own bytes).
// False when the file could not be written; the old file, if any, is then as
// it was and no temporary file is left.
bool WriteWholeFile(const QString& path, QByteArrayView bytes,
                    const kestrum::FileSystem& fs = kestrum::systemFileSystem());
