#pragma once

#include <cstddef>

// A source of bytes: a file, or the inflater over a file.
class TInputStream {
public:
    virtual ~TInputStream() = default;

    // Reads up to count bytes into buffer and returns how many it read; fewer than asked only when
    // the data ends (or the device fails).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;

    // Reads exactly count bytes. Throws EReadError when fewer are available.
    void ReadBuffer(void* buffer, std::size_t count);
};
