#pragma once

#include "TFileData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <ostream>

// Readable failure output for Qt strings in GoogleTest assertions.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << '}';
}

// Contents by their size and first bytes: enough to tell which file is which.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << bytes.size() << " bytes " << bytes.first(std::min<qsizetype>(bytes.size(), 8)).toHex(' ').toStdString()
         << (bytes.size() > 8 ? " ..." : "");
}

inline void PrintTo(const TOwnedFileData& entry, std::ostream* out) {
    *out << "{\"" << entry.FileName.toStdString() << "\", " << entry.Offset << ", " << entry.CompressedSize << ", "
         << entry.OriginalSize << '}';
}
