#pragma once

#include <cstddef>

// Makes the program's own large allocations fail, as they do when the machine's memory or the
// process's address space runs out. The program maps its large arrays (entries, filtered views)
// with mmap; a test binary linked with -Wl,--wrap=mmap routes those calls through here, while Qt's
// and the C library's own mappings go on as usual.
class TMappingFaults {
public:
    // From now on, the first `allowed` mappings succeed and every later one fails, until the
    // object is destroyed.
    explicit TMappingFaults(int allowed);
    ~TMappingFaults();
    TMappingFaults(const TMappingFaults&) = delete;
    TMappingFaults& operator=(const TMappingFaults&) = delete;

    // How many mappings were refused.
    int Refused() const;
};
