/*
 * Checks how much memory the index may take, worked out from the kernel's figures for the machine
 * and for the process's control groups. TKernelFiles writes a small imitation of those files into
 * a temporary folder, and Sources() hands their paths to the functions under test, so the real
 * machine plays no part. Each case is followed through three steps: the headroom of the groups,
 * the smaller of that and the machine's free memory, and the index's share of it.
 */
#include "MemoryBudget.h"
#include "ArchiveWriter.h"
#include "TempFiles.h"

#include <QDir>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

constexpr std::uint64_t MiB = 1 << 20;

// A hierarchy as /proc/self/mountinfo shows it: the group at its root, where it is mounted (a
// folder of the test's tree) and its type and options.
struct Mount {
    QByteArray Root;
    QString At;
    QByteArray Type; // "cgroup2", or "cgroup" (v1)
    QByteArray Options;
};

// A group's figures as its files give them: v2's memory.max is "max" or bytes, v1's limit bytes.
struct Group {
    int Version;
    QString Folder;
    QByteArray Limit;
    // Charged counts everything the group holds, file cache included. InactiveFiles is the part of
    // it the kernel can drop, so it is taken off the charge before the charge is taken off the
    // limit.
    std::uint64_t Charged;
    std::uint64_t InactiveFiles;
};

// A made-up /proc and cgroup tree in a folder of the test's own: the kernel's files as a process
// in a control group finds them.
class TKernelFiles {
public:
    TKernelFiles(const std::vector<Mount>& mounts, const QByteArray& ownGroups, const std::vector<Group>& groups) {
        QByteArray mountInfo;
        for (const Mount& mount : mounts) {
            QByteArray point = FFolder.Path(mount.At).toUtf8();
            point.replace(" ", "\\040"); // as the kernel escapes a space
            // The order of the fields is the kernel's: root and mount point come before the lone
            // dash, type, source and options after it. The type is written twice because it also
            // serves as the source, and a v1 hierarchy names its controller among the last
            // options.
            mountInfo += "40 31 0:38 " + mount.Root + " " + point + " rw,relatime shared:9 - " + mount.Type + " " +
                         mount.Type + " " + mount.Options + "\n";
        }
        Write("proc/self/mountinfo", mountInfo);
        Write("proc/self/cgroup", ownGroups);
        // Available RAM of 2 GiB and free swap of 1 GiB make the 3072 MiB of MachineFree below, so
        // the two must be changed together. MemTotal is there to be ignored.
        Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 2097152 kB\nSwapFree: 1048576 kB\n");
        for (const Group& group : groups) {
            const QByteArray charged = QByteArray::number(group.Charged) + "\n";
            const QByteArray inactive = QByteArray::number(group.InactiveFiles) + "\n";
            if (group.Version == 2) {
                Write(group.Folder + "/memory.max", group.Limit + "\n");
                Write(group.Folder + "/memory.current", charged);
                // The other lines of the file must be skipped and the figure found by its name.
                Write(group.Folder + "/memory.stat", "anon 1\nfile 2\ninactive_file " + inactive);
            } else {
                Write(group.Folder + "/memory.limit_in_bytes", group.Limit + "\n");
                Write(group.Folder + "/memory.usage_in_bytes", charged);
                // The total_ line is the one that counts, as v1 includes the groups below only
                // there. The plain inactive_file of 7 would give a wrong headroom if it were
                // picked up instead.
                Write(group.Folder + "/memory.stat", "inactive_file 7\ntotal_inactive_file " + inactive);
            }
        }
    }

    TMemorySources Sources() const {
        return {FFolder.Path("proc/meminfo").toStdString(),
                {FFolder.Path("proc/self/mountinfo").toStdString(), FFolder.Path("proc/self/cgroup").toStdString()}};
    }

private:
    void Write(const QString& path, const QByteArray& text) const {
        // The groups' folders are nested and do not exist yet, so the whole chain is made before
        // the file is written.
        QDir().mkpath(QFileInfo(FFolder.Path(path)).path());
        Fixture::WriteFile(FFolder.Path(path), text);
    }

    TempFolder FFolder;
};

constexpr std::uint64_t MachineFree = 3072 * MiB; // the meminfo above: available RAM and free swap

TEST(MemoryBudget, AControlGroupsLimitBoundsWhatTheMachineHasFree) {
    const Mount version2{"/", "sys/fs/cgroup", "cgroup2", "rw,nsdelegate"};
    const Mount version1Memory{"/", "cgroup/memory", "cgroup", "rw,memory"};
    const QByteArray noLimit1 = "9223372036854771712"; // what v1 shows where no limit is set
    struct Case {
        const char* Label;
        std::vector<Mount> Mounts;
        QByteArray OwnGroups;
        std::vector<Group> Groups;
        // No value means that no group sets a limit, which differs from 0, where a limit is
        // already used up.
        std::optional<std::uint64_t> Headroom;
    };
    // A group's headroom is its limit less the charge that cannot be dropped, and the tightest
    // group on the way up decides. In the first case 512 - (100 - 30) = 442 MiB. In the second the
    // parent leaves 200 - 150 = 50 MiB, less than the service's own 412. The v1 job has 256 - (64
    // - 16) = 208 MiB. A charge above the limit gives 0, not a wrapped unsigned number. In the
    // container case the mount's root is the group itself, so its files lie directly at the mount
    // point.
    const Case cases[] = {
        {"v2: the service's own limit, less what it holds that cannot be dropped",
         {version2},
         "0::/user.slice/app.service\n",
         {{2, "sys/fs/cgroup", "max", 0, 0},
          {2, "sys/fs/cgroup/user.slice", "max", 900 * MiB, 0},
          {2, "sys/fs/cgroup/user.slice/app.service", "536870912", 100 * MiB, 30 * MiB}},
         442 * MiB},
        {"v2: a tighter limit on a group above",
         {version2},
         "0::/user.slice/app.service\n",
         {{2, "sys/fs/cgroup", "max", 0, 0},
          {2, "sys/fs/cgroup/user.slice", "209715200", 150 * MiB, 0},
          {2, "sys/fs/cgroup/user.slice/app.service", "536870912", 100 * MiB, 0}},
         50 * MiB},
        {"v2: no limit anywhere",
         {version2},
         "0::/app.service\n",
         {{2, "sys/fs/cgroup/app.service", "max", 100 * MiB, 0}},
         std::nullopt},
        {"v2: more charged than the limit (the kernel is reclaiming)",
         {version2},
         "0::/app.service\n",
         {{2, "sys/fs/cgroup", "max", 0, 0}, {2, "sys/fs/cgroup/app.service", "104857600", 120 * MiB, 0}},
         0},
        {"v1: the memory controller's hierarchy among others, a limit on the group",
         {{"/", "cgroup/cpu", "cgroup", "rw,cpu"}, version1Memory, {"/", "cgroup/unified", "cgroup2", "rw"}},
         "4:memory:/process_api/job\n1:cpu:/\n0::/\n",
         {{1, "cgroup/memory", noLimit1, 5000 * MiB, 0},
          {1, "cgroup/memory/process_api", noLimit1, 4000 * MiB, 0},
          {1, "cgroup/memory/process_api/job", "268435456", 64 * MiB, 16 * MiB}},
         208 * MiB},
        {"v1: a container's mount whose root is its own group, at a folder with a space",
         {{"/docker/abc", "fs cgroup/memory", "cgroup", "rw,memory"}},
         "9:memory:/docker/abc\n",
         {{1, "fs cgroup/memory", "134217728", 28 * MiB, 0}},
         100 * MiB},
        {"a group outside what is mounted",
         {{"/docker/abc", "cgroup/memory", "cgroup", "rw,memory"}},
         "9:memory:/docker/other\n",
         {{1, "cgroup/memory", "134217728", 28 * MiB, 0}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TKernelFiles kernel(c.Mounts, c.OwnGroups, c.Groups);
        EXPECT_EQ(ControlGroupHeadroom(kernel.Sources().Groups), c.Headroom);
        // Without a limit the machine's figure stands alone. The index then gets 32 MiB less: 442
        // becomes 410 and 50 becomes 18, while a headroom of 0 stays 0 instead of wrapping.
        const std::uint64_t available = std::min(MachineFree, c.Headroom.value_or(MachineFree));
        EXPECT_EQ(AvailableMemory(kernel.Sources()), available);
        // The index leaves the rest of the program its room.
        EXPECT_EQ(IndexMemoryBudget(kernel.Sources()), available > 32 * MiB ? available - 32 * MiB : 0);
    }
}

TEST(MemoryBudget, FiguresThatCannotBeReadLimitNothing) {
    // None of these paths exists, as on a system without such files. The result must be the
    // largest value, since 0 would refuse every archive.
    const TMemorySources nowhere{"/nonexistent/meminfo", {"/nonexistent/mountinfo", "/nonexistent/cgroup"}};
    EXPECT_EQ(ControlGroupHeadroom(nowhere.Groups), std::nullopt);
    EXPECT_EQ(AvailableMemory(nowhere), std::numeric_limits<std::uint64_t>::max());
}

} // namespace
