// Any bytes as an archive and any entry fields: extraction must write the entry or fail with one
// of its own messages. The input is the entry's offset (8 bytes), packed size (4) and original
// size (4), then the archive's bytes; the output goes to /dev/null.
#include "Errors.h"
#include "Extraction.h"
#include "FieldMutator.h"
#include "MemoryFile.h"

#include <cstring>

namespace {

template <class T>
T Field(const std::uint8_t* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Output beyond this is more of the same and only slows the fuzzer down.
constexpr std::uint32_t MostOutput = 16u << 20;

// Capped here as well as in scripts/fuzz, so that a reproduction outside the script behaves alike.
constexpr std::size_t MostInput = 8192;

constexpr std::size_t FieldsSize = 16;

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    constexpr FieldMutator::TField Fields[] = {{0, 8}, {8, 4}, {12, 4}};
    const auto archiveLength = static_cast<std::int64_t>(size > FieldsSize ? size - FieldsSize : 0);
    return FieldMutator::Mutate(data, size, maxSize, seed, Fields, archiveLength);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < FieldsSize || size > MostInput)
        return 0;
    static MemoryFile file;
    file.Hold(data + FieldsSize, size - FieldsSize);
    TOwnedFileData entry;
    entry.Offset = Field<std::int64_t>(data);
    entry.CompressedSize = Field<std::int32_t>(data + 8);
    entry.OriginalSize = static_cast<std::int32_t>(Field<std::uint32_t>(data + 12) % MostOutput);
    try {
        ExtractEntry(file.Path(), entry, "/dev/null");
    } catch (const Exception&) {
    }
    return 0;
}
