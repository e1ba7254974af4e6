#include "WholeFile.h"

#include <QFileInfo>
#include <QSaveFile>

bool WriteWholeFile(const QString& path, QByteArrayView bytes) {
    // Saving replaces the file by another one; refuse where writing into the
    // file itself would be refused.
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
