// Any bytes as an archive: the index reader must load them or fail with one of its own messages,
// and the filter must then handle whatever it loaded.
#include "Errors.h"
#include "FieldMutator.h"
#include "IndexReader.h"
#include "MemoryFile.h"
#include "TNameFilter.h"

#include <QLocale>
#include <vector>

namespace {

// Keeps an absurd entry count from costing the fuzzer its memory limit: such counts are refused
// as they would be on a machine with this little memory.
constexpr std::uint64_t MemoryBudget = 1u << 20;

// Larger inputs only repeat what smaller ones reach, more slowly; capped here as well as in
// scripts/fuzz, so that a reproduction outside the script runs the same input.
constexpr std::size_t MostInput = 8192;

// The header's version, entry count and name table offset, the fields of the first records, and
// the length of the first name where the name table offset points inside the input.
std::vector<FieldMutator::TField> IndexFields(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t HeaderSize = 24;
    constexpr std::size_t RecordSize = 36;
    constexpr std::size_t FirstRecords = 16;
    std::vector<FieldMutator::TField> fields = {{4, 4}, {12, 4}, {16, 8}};
    for (std::size_t i = 0; i < FirstRecords; ++i) {
        const std::size_t record = HeaderSize + i * RecordSize;
        fields.insert(fields.end(), {{record + 16, 8}, {record + 24, 4}, {record + 28, 4}});
    }
    if (size >= HeaderSize) {
        std::uint64_t names = 0;
        for (std::size_t i = 0; i < 8; ++i)
            names |= std::uint64_t{data[16 + i]} << (8 * i);
        if (names < size)
            fields.push_back({static_cast<std::size_t>(names), 2});
    }
    return fields;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    const std::vector<FieldMutator::TField> fields = IndexFields(data, size);
    return FieldMutator::Mutate(data, size, maxSize, seed, fields, static_cast<std::int64_t>(size));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MostInput)
        return 0;
    static MemoryFile file;
    static const TCaseFolding folding(QLocale::c());
    file.Hold(data, size);
    TNameFilter filter(folding);
    TFileDataArray files;
    try {
        ReadArchiveIndex(file.Path(), files, MemoryBudget);
    } catch (const Exception&) {
    }
    TFilterList view;
    for (const char* search : {"", "a", "ES\\"})
        filter.Apply(files, QString::fromLatin1(search), view);
    return 0;
}
