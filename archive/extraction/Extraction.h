#pragma once

#include "TCopyProgress.h"
#include "TFileData.h"

#include <QString>

// Writes the content of entry, read from the archive at archivePath, to destinationPath, which is
// created or replaced (a file replaced keeps its content until the new one is complete: see
// TDestinationFile). Exactly entry.OriginalSize bytes (read as an unsigned 32-bit count) are
// written: copied as stored from entry.Offset when CompressedSize is 0, otherwise inflated from
// the zlib stream starting there. CompressedSize bounds nothing. The inflater, the destination and
// the archive are closed in that order on every path. After a failure the destination keeps the
// complete buffers written before it.
//
// progress, where given, is told of each buffer written, and may stop the extraction by throwing
// EAbort (the user cancelled): then what this extraction wrote is removed once it is closed, before
// the archive is, a file it was to replace stays as it was (but one written in place), a symbolic
// link written through stays, and the EAbort goes on.
//
// Throws:
// - EOpenError  "ファイル %s は開けません。 %s ": the archive cannot be opened;
// - ECreateError "ファイル "%s" を作成できません。%s": the destination cannot be created, or is the
//   archive itself under any name (refused before anything is truncated), or what was written
//   beside the file it replaces cannot be put in its place;
// - EReadError  "ストリームからの読み取りエラー": the stored or inflated data ends early;
// - EWriteError "ストリームへの書き込みエラー": the destination takes fewer bytes than written;
// - EZlibError  with zlib's own text ("data error", "need dictionary", ...);
// - EAbort, from progress, once the destination is removed;
// - ERemoveError "Error: Cannot remove %s: %s": the destination of a stopped extraction cannot be
//   removed.
void ExtractEntry(const QString& archivePath, const TOwnedFileData& entry, const QString& destinationPath,
                  TCopyProgress* progress = nullptr);
