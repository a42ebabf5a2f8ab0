#pragma once

#include "TInputStream.h"

#include <QtEndian>
#include <cstdint>
#include <string>

// Readers for the little-endian fields of an archive. Each reads exactly its size and throws
// EReadError when the stream has fewer bytes left. They are inline: an index is read field by
// field, a few million fields for a large archive.

namespace StrmHelperDetail {

template <class T>
T ReadLittleEndian(TInputStream& stream) {
    unsigned char bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof bytes);
    return qFromLittleEndian<T>(bytes);
}

} // namespace StrmHelperDetail

inline std::uint16_t ReadUInt16(TInputStream& stream) {
    return StrmHelperDetail::ReadLittleEndian<std::uint16_t>(stream);
}

inline std::int32_t ReadInt32(TInputStream& stream) {
    return StrmHelperDetail::ReadLittleEndian<std::int32_t>(stream);
}

inline std::int64_t ReadInt64(TInputStream& stream) {
    return StrmHelperDetail::ReadLittleEndian<std::int64_t>(stream);
}

// Text in the system's 8-bit encoding, as archives store names.
using AnsiString = std::string;

// Reads exactly count bytes as an 8-bit string; a count of 0 reads nothing.
AnsiString ReadAnsiString(TInputStream& stream, std::size_t count);

// The same into an existing string, whose storage is reused from one call to the next.
inline void ReadAnsiString(TInputStream& stream, std::size_t count, AnsiString& into) {
    into.resize(count);
    if (count > 0)
        stream.ReadBuffer(into.data(), count);
}
