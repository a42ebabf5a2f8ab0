#pragma once

#include <cstdint>

// The memory the machine can still give this process now: available RAM plus free swap, as the
// kernel reports them. Linux grants a large allocation lazily and only fails when its pages are
// touched, which kills the process; asking first lets a request that cannot be met fail cleanly.
// Returns the largest value when the kernel's figures cannot be read.
std::uint64_t AvailableMemory();
