#pragma once

#include <cstddef>
#include <span>

// What widening a name's bytes found.
struct TWidening {
    bool Ascii = false;   // every byte was ASCII, and out holds their units
    bool Flagged = false; // with Ascii: some byte was one of the bytes flagged
};

// Most names are ASCII, and widening them needs no decoder: widens bytes into out, sixteen at a
// time where the processor allows, and tells whether they were all ASCII (when not, out holds
// nothing useful) and whether any was one of flagged (a few ASCII bytes at most).
TWidening WidenAscii(const char* bytes, std::size_t count, char16_t* out, std::span<const char> flagged) noexcept;
