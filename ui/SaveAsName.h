#pragma once

#include <QString>

// The file name that Save As suggests for an entry: the part of its path inside the archive after
// the last '\', ':' or '/'. The name comes from the archive, so it must never steer where the
// file goes: "." and ".." suggest nothing, and each U+0000, which no file name can hold, becomes '_'.
QString SaveAsName(const QString& EntryName);
