#include "TFileStream.h"

#include "Errors.h"
#include "Messages.h"
#include "PathText.h"
#include "SystemPath.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BufferSize = 64 * 1024;
// Reads at least this large bypass the buffer: they are bulk copies, not index fields.
constexpr std::size_t DirectReadSize = 4 * 1024;
constexpr std::size_t CopyBufferSize = 61440;

// O_NONBLOCK keeps a FIFO or a terminal from stalling the program: opening and reading them either
// succeed at once or fail at once. A path that no file can have fails as the system fails a name it
// refuses, before anything is opened.
int OpenHandle(const QString& path, int flags) {
    const std::optional<QByteArray> name = PathToSystem(path);
    if (!name) {
        errno = EINVAL;
        return -1;
    }
    int handle;
    do {
        handle = ::open(name->constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// Opens path for writing, creating it when nothing is there, but never creating a file at the far
// end of a symbolic link: a link is followed only to a file that exists, and a link pointing
// nowhere fails with ELOOP. Creating never follows a link and following never creates, so no
// change to the name between the two calls can have a file created where the name did not show.
int OpenForCreating(const QString& path) {
    const int handle = OpenHandle(path, O_WRONLY | O_CREAT | O_NOFOLLOW);
    if (handle >= 0 || errno != ELOOP)
        return handle;
    const int throughLink = OpenHandle(path, O_WRONLY);
    if (throughLink < 0 && errno == ENOENT)
        errno = ELOOP;
    return throughLink;
}

struct stat StatHandle(int handle) {
    struct stat status = {};
    if (::fstat(handle, &status) != 0)
        status.st_mode = 0;
    return status;
}

} // namespace

TFileStream TFileStream::OpenRead(const QString& path) {
    const int handle = OpenHandle(path, O_RDONLY);
    if (handle < 0)
        throw EOpenError(Messages::CannotOpen(FullPath(path), SystemText(errno)));
    TFileStream stream(handle);
    // Linux opens folders for reading; nothing in one can be read as a file.
    if (S_ISDIR(StatHandle(handle).st_mode))
        throw EOpenError(Messages::CannotOpen(FullPath(path), SystemText(EISDIR)));
    return stream;
}

TFileStream TFileStream::Create(const QString& path, std::optional<TFileIdentity> keep) {
    // Not O_TRUNC: the file must be identified before anything in it is destroyed.
    const int handle = OpenForCreating(path);
    if (handle < 0)
        throw ECreateError(Messages::CannotCreate(FullPath(path), SystemText(errno)));
    TFileStream stream(handle);
    if (keep && stream.Identity() == *keep)
        throw ECreateError(Messages::CannotCreate(FullPath(path), SystemText(EBUSY)));
    if (S_ISREG(StatHandle(handle).st_mode) && ::ftruncate(handle, 0) != 0)
        throw ECreateError(Messages::CannotCreate(FullPath(path), SystemText(errno)));
    return stream;
}

TFileStream::TFileStream(TFileStream&& other) noexcept {
    *this = std::move(other);
}

TFileStream& TFileStream::operator=(TFileStream&& other) noexcept {
    if (this != &other) {
        if (FHandle >= 0)
            ::close(FHandle);
        other.CountReadsAhead();
        FHandle = std::exchange(other.FHandle, -1);
        FPosition = other.FPosition;
        FBuffer = std::move(other.FBuffer);
        FBufferStart = other.FBufferStart;
        FBufferLength = std::exchange(other.FBufferLength, 0);
        ReadAheadFromPosition();
        other.FAheadNext = other.FAheadEnd = other.FAheadMark = nullptr;
    }
    return *this;
}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        ::close(FHandle);
}

std::int64_t TFileStream::SeekOutsideReadAhead(std::int64_t offset, TSeekOrigin origin) noexcept {
    CountReadsAhead();
    if (origin == TSeekOrigin::Beginning) {
        FPosition = offset;
    } else if (__builtin_add_overflow(FPosition, offset, &FPosition)) {
        FPosition = offset < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    ReadAheadFromPosition();
    return FPosition;
}

// Folds what ReadBuffer took from the bytes read ahead into FPosition.
void TFileStream::CountReadsAhead() noexcept {
    FPosition += FAheadNext - FAheadMark;
    FAheadMark = FAheadNext;
}

// Points the bytes read ahead at the buffered bytes from FPosition on, or empties them when there
// are none.
void TFileStream::ReadAheadFromPosition() noexcept {
    const bool inBuffer =
        FBuffer && FPosition >= FBufferStart && static_cast<std::uint64_t>(FPosition - FBufferStart) < FBufferLength;
    if (inBuffer) {
        FAheadNext = FBuffer.get() + (FPosition - FBufferStart);
        FAheadEnd = FBuffer.get() + FBufferLength;
    } else {
        FAheadNext = FAheadEnd = nullptr;
    }
    FAheadMark = FAheadNext;
}

std::size_t TFileStream::ReadAt(std::int64_t position, void* buffer, std::size_t count) const {
    auto* out = static_cast<std::byte*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const auto available = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - position);
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, available));
        if (wanted == 0)
            break;
        const ssize_t got = ::pread(FHandle, out + done, wanted, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
        position += got;
    }
    return done;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    CountReadsAhead();
    if (FPosition < 0)
        return 0;
    const std::size_t done =
        count >= DirectReadSize ? ReadAt(FPosition, buffer, count) : ReadThroughBuffer(buffer, count);
    FPosition += static_cast<std::int64_t>(done);
    ReadAheadFromPosition();
    return done;
}

std::size_t TFileStream::ReadThroughBuffer(void* buffer, std::size_t count) {
    const bool inBuffer =
        FPosition >= FBufferStart && static_cast<std::uint64_t>(FPosition - FBufferStart) + count <= FBufferLength;
    if (!inBuffer) {
        if (!FBuffer)
            FBuffer = std::make_unique_for_overwrite<std::byte[]>(BufferSize);
        FBufferStart = FPosition;
        FBufferLength = ReadAt(FPosition, FBuffer.get(), BufferSize);
    }
    const std::size_t offset = static_cast<std::size_t>(FPosition - FBufferStart);
    const std::size_t available = FBufferLength > offset ? FBufferLength - offset : 0;
    const std::size_t done = std::min(count, available);
    std::memcpy(buffer, FBuffer.get() + offset, done);
    return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const std::byte*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(FHandle, in + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

void TFileStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (Write(buffer, count) != count)
        throw EWriteError();
}

void TFileStream::CopyFrom(TInputStream& source, std::uint64_t count, TCopyProgress* progress) {
    if (count == 0)
        return;
    const auto bufferSize = static_cast<std::size_t>(std::min<std::uint64_t>(count, CopyBufferSize));
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(bufferSize);
    while (count > 0) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, bufferSize));
        source.ReadBuffer(buffer.get(), chunk);
        WriteBuffer(buffer.get(), chunk);
        count -= chunk;
        if (progress)
            progress->Written(chunk);
    }
}

void TFileStream::RemoveWritten(const QString& path, TFileIdentity written) {
    const std::optional<QByteArray> name = PathToSystem(path);
    struct stat status = {};
    if (!name || ::lstat(name->constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        TFileIdentity{status.st_dev, status.st_ino} != written)
        return;
    if (::unlink(name->constData()) != 0)
        throw ERemoveError(Messages::CannotRemove(FullPath(path), SystemText(errno)));
}

TFileIdentity TFileStream::Identity() const {
    const struct stat status = StatHandle(FHandle);
    return {status.st_dev, status.st_ino};
}

std::int64_t TFileStream::Size() const {
    const struct stat status = StatHandle(FHandle);
    return S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
}
