#include "Extraction.h"

#include "Errors.h"
#include "TFileStream.h"
#include "TInflateStream.h"

#include <optional>

namespace {

// Writes the entry's bytes, from the archive at the entry's offset, to destination.
void CopyEntry(TFileStream& archive, const TOwnedFileData& entry, TFileStream& destination, TCopyProgress* progress) {
    const auto size = static_cast<std::uint32_t>(entry.OriginalSize);
    if (entry.CompressedSize != 0) {
        TInflateStream inflater(archive);
        destination.CopyFrom(inflater, size, progress);
    } else {
        destination.CopyFrom(archive, size, progress);
    }
}

} // namespace

void ExtractEntry(const QString& archivePath, const TOwnedFileData& entry, const QString& destinationPath,
                  TCopyProgress* progress) {
    TFileStream archive = TFileStream::OpenRead(archivePath);
    archive.Seek(entry.Offset, TSeekOrigin::Beginning);
    std::optional<TFileIdentity> written;
    try {
        TFileStream destination = TFileStream::Create(destinationPath, archive.Identity());
        written = destination.Identity();
        CopyEntry(archive, entry, destination, progress);
    } catch (const EAbort&) {
        // The inflater and the destination are closed by now; the archive is still open.
        if (written)
            TFileStream::RemoveWritten(destinationPath, *written);
        throw;
    }
}
