#include "Extraction.h"

#include "Errors.h"
#include "TDestinationFile.h"
#include "TFileStream.h"
#include "TInflateStream.h"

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
    TDestinationFile destination = TDestinationFile::Create(destinationPath, archive.Identity());
    try {
        CopyEntry(archive, entry, destination.Stream(), progress);
    } catch (const EAbort&) {
        // The inflater is closed by now; the destination is closed here, the archive after.
        destination.Discard();
        throw;
    } catch (...) {
        // What was written stands, whatever it replaces, and the failure goes on as it came; where
        // the system will not put it in place, the replaced file stays as it was.
        try {
            destination.PutInPlace();
        } catch (const Exception&) {
        }
        throw;
    }
    destination.PutInPlace();
}
