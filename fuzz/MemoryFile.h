#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// A file in memory with a path, so that each fuzz input is read through the real file layer
// without touching the disk.
class MemoryFile {
public:
    MemoryFile() : FHandle(::memfd_create("fuzz-input", MFD_CLOEXEC)) {}
    ~MemoryFile() { ::close(FHandle); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void Hold(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(FHandle, 0) != 0 ||
            (size > 0 && ::pwrite(FHandle, data, size, 0) != static_cast<ssize_t>(size)))
            __builtin_trap();
    }
    QString Path() const { return QString("/proc/self/fd/%1").arg(FHandle); }

private:
    int FHandle;
};
