/*
 * Writes a three-entry archive in one pass: header, records, data, then the name table. All
 * offsets are worked out before anything is written, so the index that is returned also supplies
 * the records on disk. The large middle entry costs little memory or time, because its compressed
 * form repeats one deflated piece and its stored form is skipped over by a seek.
 */
#include "ZerosArchive.h"

#include <QFile>
#include <QtEndian>
#include <stdexcept>
#include <zlib.h>

namespace Fixture {
namespace {

constexpr std::uint32_t Mebibyte = 1u << 20;
constexpr std::int64_t HeaderSize = 24;
constexpr std::int64_t RecordSize = 36;

template <class T>
QByteArray LittleEndian(T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, sizeof bytes);
}

// A zlib stream of mebibytes MiB of zeros. Each MiB is deflated with a full flush, which resets
// the compressor, so every MiB after the first comes out as the same bytes and is repeated rather
// than deflated; the stream ends with an empty final block and the data's Adler-32 (for zeros: 1,
// and the count of bytes modulo 65521 above it).
QByteArray CompressedZeros(std::uint32_t mebibytes) {
    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    const QByteArray zeros(Mebibyte, '\0');
    // The 64 extra bytes leave room for the flush marker, so one deflate call can take the whole
    // MiB.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, Mebibyte)) + 64, '\0');
    const auto deflateMebibyte = [&] {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = Mebibyte;
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream, Z_FULL_FLUSH) != Z_OK || stream.avail_in != 0)
            throw std::runtime_error("deflate failed");
        return out.left(out.size() - static_cast<qsizetype>(stream.avail_out));
    };
    const QByteArray first = deflateMebibyte(); // with the zlib header
    // Only this second piece can be repeated: the first carries the zlib header, which may appear
    // just once in a stream.
    const QByteArray next = deflateMebibyte();
    deflateEnd(&stream);
    QByteArray compressed = first;
    for (std::uint32_t i = 1; i < mebibytes; ++i)
        compressed += next;
    const std::uint64_t count = std::uint64_t{mebibytes} * Mebibyte;
    // For 1 MiB, 1048576 % 65521 is 240, giving 0x00F00001.
    const auto adler = static_cast<std::uint32_t>((count % 65521) << 16 | 1);
    char trailer[4];
    qToBigEndian(adler, trailer);
    return compressed + QByteArray("\x03\x00", 2) + QByteArray(trailer, 4);
}

} // namespace

std::vector<TOwnedFileData> WriteZerosArchive(const QString& path, const QByteArray& name, std::uint32_t mebibytes,
                                              bool compressed) {
    const QByteArray before = "the entry before";
    const QByteArray after = "the entry after";
    const QByteArray packed = compressed ? CompressedZeros(mebibytes) : QByteArray();
    // From 2048 MiB up the size wraps negative: 4095 MiB becomes -1048576, whose bits still read
    // as 0xFFF00000. A stored entry must stay below that, since its offsets are computed from this
    // signed value.
    const auto size = static_cast<std::int32_t>(std::uint64_t{mebibytes} * Mebibyte);
    const std::int64_t stored = compressed ? packed.size() : size;
    // 24 + 3 * 36 puts the first data at 132, and the 16 bytes of before put the middle entry at
    // 148.
    const std::int64_t firstData = HeaderSize + 3 * RecordSize;
    const std::vector<TOwnedFileData> index = {
        {"readme.txt", firstData, 0, static_cast<std::int32_t>(before.size())},
        {QString::fromUtf8(name), firstData + before.size(), compressed ? static_cast<std::int32_t>(stored) : 0, size},
        {"sound\\after.wav", firstData + before.size() + stored, 0, static_cast<std::int32_t>(after.size())},
    };
    const std::int64_t nameTable = index[2].Offset + after.size();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    QByteArray head = "BTDX" + LittleEndian<std::int32_t>(1) + "GNRL" + LittleEndian<std::int32_t>(3) +
                      LittleEndian<std::int64_t>(nameTable);
    for (const TOwnedFileData& entry : index)
        head += QByteArray(16, '\0') + LittleEndian(entry.Offset) + LittleEndian(entry.CompressedSize) +
                LittleEndian(entry.OriginalSize) + QByteArray(4, '\0');
    file.write(head + before);
    if (compressed)
        file.write(packed);
    else
        file.seek(file.pos() + stored); // a hole: reads as zeros
    file.write(after);
    for (const QByteArray& entryName : {QByteArray("readme.txt"), name, QByteArray("sound\\after.wav")})
        file.write(LittleEndian(static_cast<std::uint16_t>(entryName.size())) + entryName);
    // Individual writes go unchecked, so a short one shows here: three 2-byte lengths plus names
    // of 10, name.size() and 15 bytes must end the file.
    if (!file.flush() || file.size() != nameTable + 2 * 3 + 10 + name.size() + 15)
        throw std::runtime_error("cannot write " + path.toStdString());
    return index;
}

} // namespace Fixture
