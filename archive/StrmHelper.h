#pragma once

#include "TInputStream.h"

#include <cstdint>
#include <string>

// Readers for the little-endian fields of an archive. Each reads exactly its size and throws
// EReadError when the stream has fewer bytes left.

std::uint16_t ReadUInt16(TInputStream& stream);
std::int32_t ReadInt32(TInputStream& stream);
std::int64_t ReadInt64(TInputStream& stream);

// Text in the system's 8-bit encoding, as archives store names.
using AnsiString = std::string;

// Reads exactly count bytes as an 8-bit string; a count of 0 reads nothing.
AnsiString ReadAnsiString(TInputStream& stream, std::size_t count);

// The same into an existing string, whose storage is reused from one call to the next.
void ReadAnsiString(TInputStream& stream, std::size_t count, AnsiString& into);
