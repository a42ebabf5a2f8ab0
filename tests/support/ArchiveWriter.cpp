/*
 * Builds archives in memory together with the index a reader should get from them, and moves raw
 * files to and from disk for the tests. Build works in two passes: the first settles each entry's
 * stored bytes, offset and sizes, the second writes them out, so overridden values appear alike in
 * the bytes and in the expected index.
 */
#include "ArchiveWriter.h"

#include "SystemPath.h"

#include <QStringDecoder>
#include <QtEndian>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace Fixture {
namespace {

// The width written is that of T, so callers name the type explicitly to fix the field's size.
template <class T>
void Append(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

// A name as the reader must decode it: UTF-8, every byte-order mark a character of the name.
// (QString::fromUtf8 drops a leading one, and would hide a reader that does the same.)
QString ExpectedName(const QByteArray& stored) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(stored);
}

QByteArray StoredBytes(const Entry& entry) {
    if (entry.Data)
        return *entry.Data;
    // Level 0 still produces a zlib stream; only Stored leaves the content as it is.
    return entry.Level == Stored ? entry.Content : Compress(entry.Content, entry.Level);
}

} // namespace

QByteArray Compress(const QByteArray& data, int level) {
    // compressBound gives the worst case for the buffer. compress2 then replaces size with the
    // length really used, and the rest is cut off below.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray Noise(std::size_t size, std::uint32_t seed) {
    QByteArray out(static_cast<qsizetype>(size), '\0');
    // A state of zero would stay zero through every shift and xor; adding 1 makes seed 0 start
    // from 1. The same seed gives the same bytes each time.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state);
    }
    return out;
}

Built Build(const Archive& archive) {
    constexpr std::int64_t HeaderSize = 24;
    constexpr std::int64_t RecordSize = 36;
    Built built;
    const auto count = static_cast<std::int64_t>(archive.Entries.size());
    built.RecordsEnd = HeaderSize + count * RecordSize;

    QByteArray data;
    std::vector<QByteArray> stored;
    for (const Entry& entry : archive.Entries) {
        stored.push_back(StoredBytes(entry));
        TOwnedFileData expected;
        expected.FileName = ExpectedName(entry.Name);
        // The data size is read before this entry is appended, so it is where the entry starts.
        // With two entries the records end at 24 + 2 * 36 = 96; if the first stores 100 bytes,
        // they lie at 96 and 196.
        expected.Offset = entry.Offset.value_or(built.RecordsEnd + data.size());
        // A packed size of 0 marks an entry that is not compressed.
        expected.CompressedSize =
            entry.PackedSize.value_or(entry.Level == Stored ? 0 : static_cast<std::int32_t>(stored.back().size()));
        expected.OriginalSize = entry.UnpackedSize.value_or(static_cast<std::int32_t>(entry.Content.size()));
        built.Index.push_back(expected);
        data.append(stored.back());
    }
    built.NameTableOffset = archive.NameTableOffset.value_or(built.RecordsEnd + data.size());

    QByteArray& out = built.Bytes;
    out.append(archive.Magic);
    Append<std::int32_t>(out, archive.Version);
    out.append(archive.Type);
    // An overridden count changes only this field; one record per entry is still written.
    Append<std::int32_t>(out, archive.Count.value_or(static_cast<std::int32_t>(count)));
    Append<std::int64_t>(out, built.NameTableOffset);
    for (const TOwnedFileData& record : built.Index) {
        // Four unused fields of 4 bytes, then 8 + 4 + 4 and a closing 4, make up the 36 bytes of a
        // record. The nonzero fillers expose a reader that takes a value from the wrong field.
        for (std::uint32_t unused : {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u})
            Append<std::uint32_t>(out, unused);
        Append<std::int64_t>(out, record.Offset);
        Append<std::int32_t>(out, record.CompressedSize);
        Append<std::int32_t>(out, record.OriginalSize);
        Append<std::uint32_t>(out, 0x55555555u);
    }
    out.append(data);
    for (const Entry& entry : archive.Entries) {
        // The length prefix has 16 bits and counts bytes, not characters.
        Append<std::uint16_t>(out, static_cast<std::uint16_t>(entry.Name.size()));
        out.append(entry.Name);
    }
    return built;
}

// Straight through the system, by the path's own bytes, so that fixtures can have any name.
void WriteFile(const QString& path, const QByteArray& bytes) {
    const std::optional<QByteArray> name = PathToSystem(path);
    // A path with no system form gets -1, the same as a failed open, and both end in the throw
    // below.
    const int handle = name ? ::open(name->constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    bool written = handle >= 0;
    // A write may take only part of the bytes, so the loop resumes at done. Empty content skips it
    // and still leaves an empty file.
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t put = ::write(handle, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        written = put > 0;
        done += written ? put : 0;
    }
    if (handle >= 0)
        ::close(handle);
    if (!written)
        throw std::runtime_error("cannot write fixture " + ReadablePath(path).toStdString());
}

QByteArray ReadFile(const QString& path) {
    const std::optional<QByteArray> name = PathToSystem(path);
    // A path that cannot be converted fails like a file that cannot be opened: by throwing, not by
    // returning empty bytes.
    const int handle = name ? ::open(name->constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (handle < 0)
        throw std::runtime_error("cannot read " + ReadablePath(path).toStdString());
    QByteArray bytes;
    char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(handle, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(handle);
    return bytes;
}

} // namespace Fixture
