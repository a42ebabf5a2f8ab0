#include "ControlGroupMemory.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The names of one hierarchy's files: cgroup v2's, or v1's memory controller's.
struct TMemoryFiles {
    const char* Limit;
    const char* Charged;
    const char* InactiveFileKey; // in memory.stat, counted for the group and those below it
};
constexpr TMemoryFiles Version2{"memory.max", "memory.current", "inactive_file"};
constexpr TMemoryFiles Version1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// A mounted hierarchy: the group at its root and where it is mounted.
struct TMount {
    std::string Root;
    fs::path MountPoint;
    const TMemoryFiles* Files;
};

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// Mount points show a space, a tab, a newline and a backslash as three octal digits after a
// backslash.
std::string Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool HasItem(const std::string& list, std::string_view item) {
    const std::vector<std::string> items = Split(list, ',');
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The memory hierarchies mounted: cgroup2, and cgroup (v1) with the memory controller.
std::vector<TMount> MemoryMounts(const std::string& mountInfo) {
    std::vector<TMount> mounts;
    std::ifstream in(mountInfo);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = Split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || fields.end() - dash < 4)
            continue;
        const std::string& type = dash[1];
        const std::string& options = dash[3];
        if (type == "cgroup2")
            mounts.push_back({Unescaped(fields[3]), Unescaped(fields[4]), &Version2});
        else if (type == "cgroup" && HasItem(options, "memory"))
            mounts.push_back({Unescaped(fields[3]), Unescaped(fields[4]), &Version1});
    }
    return mounts;
}

// The process's group in the hierarchy of those files: v2's line ("0::/path") or the line of v1's
// memory controller ("4:memory:/path").
std::optional<std::string> OwnGroup(const std::string& ownGroups, const TMemoryFiles& files) {
    std::ifstream in(ownGroups);
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool wanted =
            &files == &Version2 ? line.compare(0, second + 1, "0::") == 0 : HasItem(controllers, "memory");
        if (wanted)
            return line.substr(second + 1);
    }
    return std::nullopt;
}

// Where the group lies below the mount point; none when it lies outside what is mounted.
std::optional<fs::path> GroupBelowMount(const TMount& mount, const std::string& group) {
    std::string below = group;
    if (mount.Root != "/") {
        const bool inside = group.compare(0, mount.Root.size(), mount.Root) == 0 &&
                            (group.size() == mount.Root.size() || group[mount.Root.size()] == '/');
        if (!inside)
            return std::nullopt;
        below = group.substr(mount.Root.size());
    }
    fs::path relative = fs::path(below).relative_path().lexically_normal();
    if (relative.filename().empty())
        relative = relative.parent_path(); // a trailing separator
    if (!relative.empty() && *relative.begin() == "..")
        return std::nullopt;
    return relative;
}

std::optional<std::uint64_t> ReadNumber(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text))
        return std::nullopt;
    return ParseNumber(text);
}

std::uint64_t StatValue(const fs::path& file, std::string_view key) {
    std::ifstream in(file);
    std::string name;
    std::uint64_t value = 0;
    while (in >> name >> value)
        if (name == key)
            return value;
    return 0;
}

// What one group can still take; none when it has no limit.
std::optional<std::uint64_t> GroupHeadroom(const fs::path& folder, const TMemoryFiles& files) {
    const std::optional<std::uint64_t> limit = ReadNumber(folder / files.Limit);
    if (!limit)
        return std::nullopt; // "max", or no such file
    const std::uint64_t charged = ReadNumber(folder / files.Charged).value_or(0);
    const std::uint64_t inactiveFiles = StatValue(folder / "memory.stat", files.InactiveFileKey);
    const std::uint64_t kept = charged - std::min(charged, inactiveFiles);
    return *limit - std::min(*limit, kept);
}

std::optional<std::uint64_t> Least(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (a && b)
        return std::min(*a, *b);
    return a ? a : b;
}

// The least headroom of the group and of every group above it, up to the mount's root.
std::optional<std::uint64_t> HeadroomUpTo(const TMount& mount, fs::path group) {
    std::optional<std::uint64_t> least;
    for (;; group = group.parent_path()) {
        least = Least(least, GroupHeadroom(group.empty() ? mount.MountPoint : mount.MountPoint / group, *mount.Files));
        if (group.empty())
            return least;
    }
}

} // namespace

std::optional<std::uint64_t> ControlGroupHeadroom(const TControlGroupSources& sources) {
    std::optional<std::uint64_t> least;
    for (const TMount& mount : MemoryMounts(sources.MountInfo)) {
        const std::optional<std::string> group = OwnGroup(sources.OwnGroups, *mount.Files);
        const std::optional<fs::path> below = group ? GroupBelowMount(mount, *group) : std::nullopt;
        if (below)
            least = Least(least, HeadroomUpTo(mount, *below));
    }
    return least;
}
