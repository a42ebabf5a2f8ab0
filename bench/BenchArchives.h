#pragma once

#include "TNameStore.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Archives the benchmarks work on, written once per process into a private temporary folder.
namespace BenchArchives {

// The size of the entry the extraction benchmarks take out.
inline constexpr std::uint64_t ExtractSize = 256ull << 20;

// count entries with path-like ASCII names of 20 to 70 characters and no data.
QString Index(int count);

// count entries with path-like names that are not ASCII, of 20 to 70 characters and no data: Greek
// (but the capital sigma), Japanese and German words and letters, mixed, with separators and ASCII
// endings.
QString ForeignIndex(int count);

// count entries with ASCII names like Index's that all lie under one folder, "textures\\": a word
// that every name holds.
QString SharedFolderIndex(int count);

// count entries with names like ForeignIndex's whose first word is one of three, "μοντέλα",
// "テクスチャ" or "Größe", each in a third of the names: a word that a third of the names hold.
QString ThirdsIndex(int count);

// count entries of Greek asset names in capitals, a folder and a numbered file such as
// "ΥΦΕΣ\\ΑΡΧΕΙΟΣ0000001.dds": a capital sigma ends most words, and "ΑΡΧΕΙΟΣ" is in a sixth of
// the names.
QString GreekCapitalsIndex(int count);

// count entries of ASCII asset names with capital I's, such as "Interface\\Icons\\Item0000001.dds":
// every name holds an I, "Icon" is in a sixth of the names and "Armor" in a sixth.
QString CapitalIIndex(int count);

// The sum of the names' lengths in UTF-16 code units of Index(count).
std::uint64_t NameUnits(int count);

// One entry of the given size, stored or zlib-compressed (level 6), of text-like content.
QString OneEntry(std::uint64_t size, bool compressed);

// The content of OneEntry(size, ...), and its zlib stream.
const QByteArray& Content(std::uint64_t size);
const QByteArray& Compressed(std::uint64_t size);

QString TempPath(const QString& name);

// Keeps a file's pages in memory while it lives, so that the system cannot evict them in the
// middle of a run: reading the file then costs what reading a warm cache costs, for the baseline
// and the program alike. Pins nothing where the system refuses.
class TPinnedFile {
public:
    explicit TPinnedFile(const QString& path);
    ~TPinnedFile();
    TPinnedFile(const TPinnedFile&) = delete;
    TPinnedFile& operator=(const TPinnedFile&) = delete;

private:
    void* FMapping = nullptr;
    std::size_t FSize = 0;
};

} // namespace BenchArchives
