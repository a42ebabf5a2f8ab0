#include "Extraction.h"

#include "TFileStream.h"
#include "TInflateStream.h"

void ExtractEntry(const QString& archivePath, const TOwnedFileData& entry, const QString& destinationPath) {
    TFileStream archive = TFileStream::OpenRead(archivePath);
    archive.Seek(entry.Offset, TSeekOrigin::Beginning);
    TFileStream destination = TFileStream::Create(destinationPath, archive.Identity());
    const auto size = static_cast<std::uint32_t>(entry.OriginalSize);
    if (entry.CompressedSize != 0) {
        TInflateStream inflater(archive);
        destination.CopyFrom(inflater, size);
    } else {
        destination.CopyFrom(archive, size);
    }
}
