#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>

// libFuzzer's own mutator changes bytes; the faults of a parser hide at the values a field takes
// at its edges. Half the mutations rewrite one field of the input with such a value instead: the
// limits of its width, 0 and ±1, and positions around the length of the file it describes.

// libFuzzer's byte-level mutator, which the targets fall back on.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace FieldMutator {

// A little-endian integer field at Position of the input, Width bytes wide (2, 4 or 8).
struct TField {
    std::size_t Position;
    std::size_t Width;
};

inline std::int64_t BoundaryValue(std::size_t width, std::int64_t fileLength, std::minstd_rand& random) {
    const std::int64_t values[] = {
        0,
        1,
        -1,
        std::numeric_limits<std::int16_t>::max(),
        std::numeric_limits<std::uint16_t>::max(),
        std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::min() + 1,
        std::numeric_limits<std::int32_t>::max() - 1,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min() + 1,
        std::numeric_limits<std::int64_t>::max() - 1,
        std::int64_t{1} << 32,
        fileLength - 1,
        fileLength,
        fileLength + 1,
        fileLength / 2,
    };
    std::int64_t value = values[random() % std::size(values)];
    if (width < sizeof value) // the value as the field's width holds it, sign bits cut
        value &= (std::int64_t{1} << (8 * width)) - 1;
    return value;
}

// Rewrites one of fields that lies inside the input with a boundary value, or, half the time (and
// when none fits), leaves the mutation to libFuzzer. fileLength is the length of the file that the
// fields describe. Returns the input's new size.
inline std::size_t Mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                          std::span<const TField> fields, std::int64_t fileLength) {
    std::minstd_rand random(seed);
    TField inside[64];
    std::size_t count = 0;
    for (const TField& field : fields)
        if (field.Position + field.Width <= size && count < std::size(inside))
            inside[count++] = field;
    if (count == 0 || random() % 2 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const TField field = inside[random() % count];
    const std::int64_t value = BoundaryValue(field.Width, fileLength, random);
    for (std::size_t i = 0; i < field.Width; ++i) // little-endian, whatever the machine's order
        data[field.Position + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    return size;
}

} // namespace FieldMutator
