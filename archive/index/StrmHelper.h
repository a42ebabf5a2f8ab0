#pragma once

#include "TInputStream.h"

#include <QtEndian>
#include <cstdint>
#include <string>
#include <string_view>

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

// Reads exactly count bytes of 8-bit text and returns where they lie: among the bytes the stream
// has read ahead when it holds them (no copy), else in spare, whose storage is reused from one call
// to the next. Valid until the next read or the next use of spare. A count of 0 reads nothing.
// Throws EReadError.
inline std::string_view ReadAnsiString(TInputStream& stream, std::size_t count, AnsiString& spare) {
    return {stream.ReadInPlace(count, spare), count};
}

// The same as a string of its own.
AnsiString ReadAnsiString(TInputStream& stream, std::size_t count);
