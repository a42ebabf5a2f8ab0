#pragma once

#include <cstddef>

// Most names are ASCII, and widening them needs no decoder: widens bytes into out, sixteen at a
// time where the processor allows, and tells whether they were all ASCII (when not, out holds
// nothing useful).
bool WidenAscii(const char* bytes, std::size_t count, char16_t* out) noexcept;
