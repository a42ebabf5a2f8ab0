#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// A source of bytes: a file, or the inflater over a file.
//
// A stream may hold bytes it has already read ahead (as std::streambuf does); ReadBuffer
// serves small reads from those bytes without a virtual call, which is what makes
// reading an index field by field cheap.
class TInputStream {
public:
    virtual ~TInputStream() = default;

    // Reads up to count bytes into buffer and returns how many it read; fewer than asked only when
    // the data ends (or the device fails).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;

    // Reads exactly count bytes. Throws EReadError when fewer are available.
    void ReadBuffer(void* buffer, std::size_t count) {
        if (static_cast<std::size_t>(FAheadEnd - FAheadNext) >= count) {
            std::memcpy(buffer, FAheadNext, count);
            FAheadNext += count;
            return;
        }
        ReadBufferSlowly(buffer, count);
    }

    // Reads exactly count bytes and returns where they are: among the bytes read ahead when they hold them
    // (no copy), else in spare. Valid until the next read. Throws EReadError.
    const char* ReadInPlace(std::size_t count, std::string& spare) {
        if (static_cast<std::size_t>(FAheadEnd - FAheadNext) >= count) {
            const char* bytes = reinterpret_cast<const char*>(FAheadNext);
            FAheadNext += count;
            return bytes;
        }
        spare.resize(count);
        ReadBuffer(spare.data(), count);
        return spare.data();
    }

    // How many bytes are read ahead: that many can be read without touching the source.
    std::size_t Buffered() const noexcept { return static_cast<std::size_t>(FAheadEnd - FAheadNext); }

protected:
    // The bytes read ahead and not consumed yet. A derived stream sets them, and counts what
    // ReadBuffer consumed from them (FAheadNext moves) before it does anything else.
    const std::byte* FAheadNext = nullptr;
    const std::byte* FAheadEnd = nullptr;

private:
    void ReadBufferSlowly(void* buffer, std::size_t count);
};
