#pragma once

#include "TFileStream.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The file an extraction writes to, which the user chose and may replace a file already there. A
// replaced file keeps its content until the new one is complete: where the name leads (through
// symbolic links) to a regular file of one link, the new content is written to a file of its own
// in the same folder, with the old one's mode and owner, and takes the old one's place only at the
// end. Where that cannot be done (a folder that takes no new file, an owner that cannot be given, a
// file with other hard links, a device), the file is written in place, as TFileStream::Create does.
class TDestinationFile {
public:
    // Opens where path leads for the new content. A file identical to `keep` (the archive being
    // read) under any name is refused before anything is created or truncated. Throws ECreateError
    // ("ファイル "%s" を作成できません。%s"), as TFileStream::Create does.
    static TDestinationFile Create(const QString& path, std::optional<TFileIdentity> keep = std::nullopt);

    TDestinationFile(TDestinationFile&&) noexcept = default;
    TDestinationFile& operator=(TDestinationFile&&) noexcept = default;
    // A file neither put in place nor discarded is closed; one written beside is left beside.
    ~TDestinationFile() = default;

    TFileStream& Stream() noexcept { return FStream; }

    // Closes the file; what was written beside takes the replaced file's place. Throws ECreateError
    // when the system will not put it there, having removed what was written beside.
    void PutInPlace();

    // Closes the file and removes what was written: the file beside, or the file written in place
    // where the name still leads straight to it (TFileStream::RemoveWritten). A replaced file is left
    // as it was only where the new content was written beside it. Throws ERemoveError ("Error:
    // Cannot remove %s: %s") when the system refuses to remove it.
    void Discard();

    // Whether the new content is written beside the file it replaces.
    bool WritesBeside() const noexcept { return FBeside.has_value(); }

private:
    // The file written beside, and the file it is to replace, as the system's path bytes.
    struct TBeside {
        QByteArray Path;
        QByteArray Replaced;
    };

    TDestinationFile(TFileStream stream, QString path, std::optional<TBeside> beside) noexcept;
    static std::optional<TDestinationFile> CreateBeside(const QString& path, std::optional<TFileIdentity> keep);
    void Close() noexcept;

    TFileStream FStream;
    QString FPath;
    TFileIdentity FWritten;
    std::optional<TBeside> FBeside;
};
