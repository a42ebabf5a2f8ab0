#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the kernel tells a process which control groups it is in and where their files are.
// Tests point these at a tree of their own.
struct TControlGroupSources {
    std::string MountInfo = "/proc/self/mountinfo";
    std::string OwnGroups = "/proc/self/cgroup";
};

// What the process can still take before a memory limit of its control groups is reached: the
// least, over its memory group and every group above it, of the limit less the memory charged
// that the kernel cannot simply drop (charged less the file pages not in use). Cgroup v2's
// memory.max and v1's memory.limit_in_bytes count; a limit of "max" or too large to matter is no
// limit. None when no group has a limit, or none can be read.
std::optional<std::uint64_t> ControlGroupHeadroom(const TControlGroupSources& sources = {});
