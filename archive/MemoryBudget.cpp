/*
 * Adds up two figures picked by key from the lines of /proc/meminfo, whatever their order.
 */
#include "MemoryBudget.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

std::uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::uint64_t availableKiB = 0;
    std::uint64_t swapFreeKiB = 0;
    bool found = false;
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        // A line that is not a key and a number is passed over; a unit after the number stays
        // unread.
        if (!(fields >> key >> kib))
            continue;
        if (key == "MemAvailable:") {
            availableKiB = kib;
            found = true;
        } else if (key == "SwapFree:") {
            swapFreeKiB = kib;
        }
    }
    if (!found)
        return std::numeric_limits<std::uint64_t>::max();
    // The figures are in KiB: 1000 available and 24 of swap give 1048576 bytes.
    return (availableKiB + swapFreeKiB) * 1024;
}
