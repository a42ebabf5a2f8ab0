/*
 * Builds integers by shifting bytes together, so the host's own byte order does not matter, and
 * reads strings straight into their storage.
 */
#include "StrmHelper.h"

namespace {

template <class T>
T ReadLittleEndian(TInputStream& stream) {
    unsigned char bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof bytes);
    std::uint64_t value = 0;
    // The last byte is the most significant and goes in first: 34 12 gives 0x12, then 0x1234.
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = (value << 8) | bytes[i];
    return static_cast<T>(value);
}

} // namespace

std::uint16_t ReadUInt16(TInputStream& stream) {
    return ReadLittleEndian<std::uint16_t>(stream);
}

std::int32_t ReadInt32(TInputStream& stream) {
    return ReadLittleEndian<std::int32_t>(stream);
}

std::int64_t ReadInt64(TInputStream& stream) {
    return ReadLittleEndian<std::int64_t>(stream);
}

AnsiString ReadAnsiString(TInputStream& stream, std::size_t count) {
    AnsiString text;
    ReadAnsiString(stream, count, text);
    return text;
}

void ReadAnsiString(TInputStream& stream, std::size_t count, AnsiString& into) {
    // Resized before the read, so a throw leaves into with the new size.
    into.resize(count);
    if (count > 0)
        stream.ReadBuffer(into.data(), count);
}
