// Writing a file the program saves (text output, CSV export, chart image):
// all of it or nothing.
#pragma once

#include <QByteArrayView>
#include <QString>

// Writes the bytes to a temporary file beside `path` and puts it in place
// only when every byte was written, so a failure leaves no partial file and
// the old file, if any, as it was. False on failure.
bool WriteWholeFile(const QString& path, QByteArrayView bytes);
