#pragma once

#include "ControlGroupMemory.h"

#include <cstdint>
#include <string>

// Where the figures of the memory still free are read. Tests point these at files of their own.
struct TMemorySources {
    std::string MemInfo = "/proc/meminfo";
    TControlGroupSources Groups;
};

// The memory the machine can still give this process now: available RAM plus free swap, as the
// kernel reports them, and no more than a memory limit of the process's control groups leaves
// (see ControlGroupHeadroom). Linux grants a large allocation lazily and only fails when its pages
// are touched, which kills the process (or, past a group's limit, the group's out-of-memory killer
// does); asking first lets a request that cannot be met fail cleanly. Returns the largest value
// when none of the kernel's figures can be read.
std::uint64_t AvailableMemory(const TMemorySources& sources = {});

// What an archive's index may take: the memory available less what the rest of the program needs
// beside it while it runs (drawing the window, the save dialog, inflating an entry). Taking every
// byte available would leave the next of those to the out-of-memory killer.
std::uint64_t IndexMemoryBudget(const TMemorySources& sources = {});
