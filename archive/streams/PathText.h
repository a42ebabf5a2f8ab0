#pragma once

#include "SystemPath.h"

#include <QFileInfo>
#include <QString>
#include <cstring>
#include <string>

// How the file layer's messages show a path and a cause.

// The path as a message shows it: whole, and readable whatever the bytes of its name.
inline std::string FullPath(const QString& path) {
    return QFileInfo(ReadablePath(path)).absoluteFilePath().toStdString();
}

// The system's text for an error number.
inline std::string SystemText(int error) {
    return std::strerror(error);
}
