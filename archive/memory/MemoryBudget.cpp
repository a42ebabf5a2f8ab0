/*
 * Turns the kernel's memory figures into a byte budget: the machine's figure is capped by the
 * control groups' headroom, then a fixed reserve comes off.
 */
#include "MemoryBudget.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

constexpr std::uint64_t ProgramReserve = 32u << 20;

// Available RAM plus free swap; the largest value when the kernel's figures cannot be read.
std::uint64_t SystemAvailable(const std::string& memInfo) {
    std::ifstream meminfo(memInfo);
    std::uint64_t availableKiB = 0;
    std::uint64_t swapFreeKiB = 0;
    bool found = false;
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        if (!(fields >> key >> kib))
            continue;
        if (key == "MemAvailable:") {
            availableKiB = kib;
            found = true;
        } else if (key == "SwapFree:") {
            swapFreeKiB = kib;
        }
    }
    // Free swap alone does not count as a reading; the largest value leaves any control group
    // limit as the only cap.
    if (!found)
        return std::numeric_limits<std::uint64_t>::max();
    return (availableKiB + swapFreeKiB) * 1024;
}

} // namespace

std::uint64_t AvailableMemory(const TMemorySources& sources) {
    const std::uint64_t system = SystemAvailable(sources.MemInfo);
    return std::min(system, ControlGroupHeadroom(sources.Groups).value_or(system));
}

std::uint64_t IndexMemoryBudget(const TMemorySources& sources) {
    const std::uint64_t available = AvailableMemory(sources);
    // Taking off no more than is available keeps the unsigned result from wrapping: 100 MiB gives
    // 68 MiB, 20 MiB gives 0.
    return available - std::min(available, ProgramReserve);
}
