#pragma once

#include "TFileData.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace Fixture {

// Writes straight to path an archive whose middle entry, named name, holds mebibytes MiB of zero
// bytes, zlib-compressed (a few KiB a GiB, written in an instant) or stored (as a hole that the
// file system need not keep), between two small stored entries: for saves long enough to show
// their progress, without a file of that size. Returns the index the reader must produce.
std::vector<TOwnedFileData> WriteZerosArchive(const QString& path, const QByteArray& name, std::uint32_t mebibytes,
                                              bool compressed);

} // namespace Fixture
