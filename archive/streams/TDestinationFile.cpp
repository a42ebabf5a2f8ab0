#include "TDestinationFile.h"

#include "Errors.h"
#include "Messages.h"
#include "PathText.h"
#include "SystemPath.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name of a file written beside another: hidden, in the same folder, made unique by the system.
constexpr char BesideTemplate[] = ".tolvik-XXXXXX";

// The folder part of an absolute path, with its final slash.
QByteArray FolderOf(const QByteArray& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

// The absolute path, free of symbolic links, of the file path leads to; nothing where it leads
// nowhere.
std::optional<QByteArray> RealPath(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return QByteArray(real.get());
}

// Gives the file open as handle the mode and owner of the file described by replaced.
bool TakeModeAndOwner(int handle, const struct stat& replaced) {
    struct stat made = {};
    if (::fstat(handle, &made) != 0 || ::fchmod(handle, replaced.st_mode & 07777) != 0)
        return false;
    return (made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid) ||
           ::fchown(handle, replaced.st_uid, replaced.st_gid) == 0;
}

} // namespace

TDestinationFile::TDestinationFile(TFileStream stream, QString path, std::optional<TBeside> beside) noexcept
    : FStream(std::move(stream)), FPath(std::move(path)), FWritten(FStream.Identity()), FBeside(std::move(beside)) {}

TDestinationFile TDestinationFile::Create(const QString& path, std::optional<TFileIdentity> keep) {
    if (std::optional<TDestinationFile> beside = CreateBeside(path, keep))
        return std::move(*beside);
    return TDestinationFile(TFileStream::Create(path, keep), path, std::nullopt);
}

// A new file beside the regular file of one link that path leads to, unless that file is `keep`
// (which Create refuses); nothing where there is no such file or the new one cannot be made like it.
std::optional<TDestinationFile> TDestinationFile::CreateBeside(const QString& path, std::optional<TFileIdentity> keep) {
    const std::optional<QByteArray> name = PathToSystem(path);
    struct stat replaced = {};
    if (!name || ::stat(name->constData(), &replaced) != 0 || !S_ISREG(replaced.st_mode) || replaced.st_nlink != 1 ||
        (keep && TFileIdentity{replaced.st_dev, replaced.st_ino} == *keep))
        return std::nullopt;
    const std::optional<QByteArray> target = RealPath(*name);
    if (!target)
        return std::nullopt;
    QByteArray besidePath = FolderOf(*target) + BesideTemplate;
    const int handle = ::mkostemp(besidePath.data(), O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    TFileStream stream(handle);
    if (!TakeModeAndOwner(handle, replaced)) {
        ::unlink(besidePath.constData());
        return std::nullopt;
    }
    return TDestinationFile(std::move(stream), path, TBeside{besidePath, *target});
}

void TDestinationFile::Close() noexcept {
    const TFileStream closing = std::move(FStream);
}

void TDestinationFile::PutInPlace() {
    Close();
    if (!FBeside)
        return;
    if (::rename(FBeside->Path.constData(), FBeside->Replaced.constData()) != 0) {
        const int error = errno;
        ::unlink(FBeside->Path.constData());
        throw ECreateError(Messages::CannotCreate(FullPath(FPath), SystemText(error)));
    }
    FBeside.reset();
}

void TDestinationFile::Discard() {
    Close();
    if (!FBeside) {
        TFileStream::RemoveWritten(FPath, FWritten);
        return;
    }
    const QString beside = PathFromSystem(FBeside->Path);
    FBeside.reset();
    TFileStream::RemoveWritten(beside, FWritten);
}
