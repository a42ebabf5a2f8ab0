#pragma once

#include "TCopyProgress.h"
#include "TInputStream.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/types.h>

enum class TSeekOrigin { Beginning, Current };

// Which file a stream is open on, whatever path led there (hard and symbolic links included).
struct TFileIdentity {
    dev_t Device;
    ino_t Inode;
    bool operator==(const TFileIdentity&) const = default;
};

// A file opened for reading or created for writing, with 64-bit positions. Small reads are served
// from a buffer of its own, so reading an index field by field does not cost a system call each;
// large reads go straight to the file. The file is closed when the stream is destroyed.
class TFileStream final : public TInputStream {
public:
    // Opens an existing file for reading, at position 0. Opening never blocks, whatever kind of
    // file the path names. The path is the system's bytes (see SystemPath.h); the messages show it
    // readable. Throws EOpenError ("ファイル %s は開けません。 %s ") when the file cannot be
    // opened or is a folder, and with the text for an invalid argument when no file can have the
    // path's name (it holds U+0000).
    static TFileStream OpenRead(const QString& path);

    // Creates path for writing, or replaces the file already there. A symbolic link is written
    // through to the file it points at; a link pointing nowhere is refused (with the text for too
    // many levels of links) rather than have a file created at its far end. A file identical to
    // `keep` (typically the archive being read), and a path no file can have, are refused before
    // anything is created or truncated. Never blocks. Throws ECreateError ("ファイル "%s" を作成
    // できません。%s").
    static TFileStream Create(const QString& path, std::optional<TFileIdentity> keep = std::nullopt);

    TFileStream(TFileStream&& other) noexcept;
    TFileStream& operator=(TFileStream&& other) noexcept;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;

    // Moves the read position and returns it. Never fails: a position past the end (or before
    // the start) shows up as a failure of the next read.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) noexcept {
        if (origin == TSeekOrigin::Current && offset >= 0 && offset <= FAheadEnd - FAheadNext) {
            FAheadNext += offset; // a skip inside the bytes read ahead
            return Position();
        }
        return SeekOutsideReadAhead(offset, origin);
    }
    std::int64_t Position() const noexcept { return FPosition + (FAheadNext - FAheadMark); }

    std::size_t Read(void* buffer, std::size_t count) override;

    // Writes at the end of what was written so far; returns how many bytes the file took.
    std::size_t Write(const void* buffer, std::size_t count);

    // Writes exactly count bytes. Throws EWriteError when the file takes fewer.
    void WriteBuffer(const void* buffer, std::size_t count);

    // Copies exactly count bytes from source, through one buffer of at most 61,440 bytes, telling
    // progress (where given) of each buffer once it is written. A read that fails writes nothing
    // of its buffer, so after a failure, or a stop that progress asks for by throwing, the file
    // holds exactly the complete buffers copied before it. Throws EReadError, EWriteError, or
    // what progress throws.
    void CopyFrom(TInputStream& source, std::uint64_t count, TCopyProgress* progress = nullptr);

    TFileIdentity Identity() const;

    // Removes the file at path when the name still leads straight to the file written (the same
    // identity, and no symbolic link on the way: a link the user chose to write through stays, and
    // so does the file it leads to); leaves any other file alone. Throws ERemoveError ("Error:
    // Cannot remove %s: %s") when the system refuses to remove it.
    static void RemoveWritten(const QString& path, TFileIdentity written);

    // The file's size in bytes, 0 when it has none (a device, a FIFO).
    std::int64_t Size() const;

private:
    friend class TDestinationFile; // which opens the file it writes beside another by itself
    explicit TFileStream(int handle) noexcept : FHandle(handle) {}
    std::int64_t SeekOutsideReadAhead(std::int64_t offset, TSeekOrigin origin) noexcept;
    void CountReadsAhead() noexcept;
    void ReadAheadFromPosition() noexcept;
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const;
    std::size_t ReadThroughBuffer(void* buffer, std::size_t count);

    int FHandle = -1;
    std::int64_t FPosition = 0;            // the file position of FAheadMark
    const std::byte* FAheadMark = nullptr; // where the bytes read ahead stood when FPosition was last set
    std::unique_ptr<std::byte[]> FBuffer;
    std::int64_t FBufferStart = 0;
    std::size_t FBufferLength = 0;
};
