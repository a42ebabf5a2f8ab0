#pragma once

#include "TFileData.h"

#include <QString>
#include <QStringList>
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

inline void PrintTo(const TOwnedFileData& entry, std::ostream* out) {
    *out << "{\"" << entry.FileName.toStdString() << "\", " << entry.Offset << ", " << entry.CompressedSize << ", "
         << entry.OriginalSize << '}';
}
