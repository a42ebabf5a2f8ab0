#pragma once

#include "TFileData.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Writes archives for tests, benchmarks and fuzz seeds: header, 36-byte records, the entries' data,
// then the name table. Every field can be overridden to make the exact malformed file a case needs.
namespace Fixture {

inline constexpr int Stored = -1;

struct Entry {
    QByteArray Name;                          // the name's bytes as stored
    QByteArray Content;                       // what extraction must produce
    int Level = Stored;                       // Stored, or a zlib compression level 0..9
    std::optional<std::int64_t> Offset;       // overrides the record's data offset
    std::optional<std::int32_t> PackedSize;   // overrides the record's packed size
    std::optional<std::int32_t> UnpackedSize; // overrides the record's unpacked size
    std::optional<QByteArray> Data;           // overrides the stored bytes
};

struct Archive {
    QByteArray Magic = "BTDX";
    std::int32_t Version = 1;
    QByteArray Type = "GNRL";
    std::optional<std::int32_t> Count;           // overrides the entry count
    std::optional<std::int64_t> NameTableOffset; // overrides the name table offset
    std::vector<Entry> Entries;
};

struct Built {
    QByteArray Bytes;
    std::vector<TOwnedFileData> Index; // what the reader must produce for the whole file
    std::int64_t RecordsEnd = 0;       // offset just past the last record
    std::int64_t NameTableOffset = 0;
};

Built Build(const Archive& archive);

// zlib stream (window bits 15) of data at the given level.
QByteArray Compress(const QByteArray& data, int level);

// Bytes that are not a pattern, so a copy from the wrong offset cannot pass.
QByteArray Noise(std::size_t size, std::uint32_t seed);

void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

} // namespace Fixture
