// Whatever file is opened and whatever destination is chosen, the archive core ends in a clean
// load or one of its defined messages, leaks nothing, blocks on nothing.
#include "ArchiveWriter.h"
#include "ErrorOf.h"
#include "Extraction.h"
#include "IndexReader.h"
#include "LoadedIndex.h"
#include "Messages.h"
#include "QtPrinters.h"
#include "TNameFilter.h"
#include "TempFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t SmallBudget = 1u << 20;

// An archive with stored and compressed entries, an empty name and data between the records and
// the name table.
Fixture::Archive Reference() {
    Fixture::Archive archive;
    archive.Entries = {{"a\\first.txt", Fixture::Noise(40, 1)},
                       {"", Fixture::Noise(10, 2), 6},
                       {"textures\\второй.png", QByteArray(500, 'x'), 9},
                       {"z", Fixture::Noise(7, 3)}};
    return archive;
}

LoadedIndex Load(const QString& path) {
    return LoadIndex(path, SmallBudget);
}

struct Outcome {
    std::string Error;
    std::vector<TOwnedFileData> Files;
};

// What the reader must leave for the reference archive cut after `length` bytes: the format's own
// field positions, read in order, each field stored as soon as it is complete.
Outcome Expected(const Fixture::Built& built, std::int64_t length) {
    if (length >= built.Bytes.size())
        return {"", built.Index};
    Outcome outcome{std::string(Messages::StreamReadError), {}};
    if (length < 16) // magic, version, type, count
        return outcome;
    const std::size_t count = built.Index.size();
    outcome.Files.resize(count);
    if (length < 24) // the name table offset
        return outcome;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t record = 24 + 36 * static_cast<std::int64_t>(i);
        if (length < record + 24)
            return outcome;
        outcome.Files[i].Offset = built.Index[i].Offset;
        if (length < record + 28)
            return outcome;
        outcome.Files[i].CompressedSize = built.Index[i].CompressedSize;
        if (length < record + 32)
            return outcome;
        outcome.Files[i].OriginalSize = built.Index[i].OriginalSize;
    }
    std::int64_t name = built.NameTableOffset;
    for (std::size_t i = 0; i < count; ++i) {
        name += 2 + built.Index[i].FileName.toUtf8().size();
        if (length < name)
            return outcome;
        outcome.Files[i].FileName = built.Index[i].FileName;
    }
    return outcome;
}

TEST(Reliability, EveryCutOfAnArchiveGivesExactlyWhatTheFormatAllows) {
    const Fixture::Built built = Fixture::Build(Reference());
    TempFolder folder;
    const QString path = folder.Path("cut.btdx");
    for (qsizetype length = 0; length <= built.Bytes.size(); ++length) { // every cut, and the whole file
        Fixture::WriteFile(path, built.Bytes.left(length));
        const Outcome expected = Expected(built, length);
        const LoadedIndex actual = Load(path);
        ASSERT_EQ(actual.Error, expected.Error) << "cut at " << length;
        ASSERT_EQ(Owned(actual.Files), expected.Files) << "cut at " << length;
    }
}

// A fixed seed, thousands of damaged archives: every one loads or fails with a defined message,
// and every entry that loads extracts or fails with a defined message.
TEST(Reliability, MutatedArchivesEndInADefinedOutcome) {
    const std::set<std::string> loadMessages = {
        std::string(Messages::UnknownId), std::string(Messages::UnsupportedVersion),
        std::string(Messages::StreamReadError), std::string(Messages::RangeCheckError),
        std::string(Messages::OutOfMemory)};
    const std::set<std::string> extractMessages = {std::string(Messages::StreamReadError), "data error",
                                                   "need dictionary"};
    const QByteArray reference = Fixture::Build(Reference()).Bytes;
    TempFolder folder;
    const QString path = folder.Path("mutant.btdx");
    std::mt19937 random(20261216);
    std::map<std::string, int> outcomes;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = reference;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            const auto at = static_cast<qsizetype>(random() % bytes.size());
            switch (random() % 5) {
            case 0: bytes[at] = static_cast<char>(random()); break;
            case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
            case 2: bytes.truncate(std::max<qsizetype>(at, 1)); break;
            case 3: bytes.insert(at, static_cast<char>(random())); break;
            default: bytes.remove(at, 1 + static_cast<qsizetype>(random() % 8)); break;
            }
            if (bytes.isEmpty())
                bytes = reference;
        }
        Fixture::WriteFile(path, bytes);
        const LoadedIndex loaded = Load(path);
        ASSERT_TRUE(loaded.Error.empty() || loadMessages.count(loaded.Error)) << loaded.Error << " in round " << round;
        ++outcomes[loaded.Error.empty() ? "loaded" : loaded.Error];
        for (const TFileData& entry : loaded.Files) {
            TOwnedFileData bounded = loaded.Files.Owned(entry);
            bounded.OriginalSize =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.OriginalSize) % (1u << 20));
            const std::string error = ErrorOf([&] { ExtractEntry(path, bounded, "/dev/null"); });
            ASSERT_TRUE(error.empty() || extractMessages.count(error)) << error << " in round " << round;
            ++outcomes[error.empty() ? "extracted" : "extraction: " + error];
        }
    }
    // The damage reached every stage: loads, header failures, short reads, extractions.
    for (const char* kind : {"loaded", "extracted"})
        EXPECT_GT(outcomes[kind], 100) << kind;
    EXPECT_GT(outcomes[std::string(Messages::StreamReadError)], 100);
    EXPECT_GT(outcomes[std::string(Messages::UnknownId)], 10);
}

int OpenDescriptors() {
    return static_cast<int>(
        QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Every failure path of opening and extraction, many times over: no descriptor stays open, and
// no inflater stays allocated (each holds some 40 KiB, so even one per round would show).
TEST(Reliability, FailuresLeaveNoDescriptorOpenAndNoInflaterBehind) {
    TempFolder folder;
    const Fixture::Built built = Fixture::Build(Reference());
    const QString archive = folder.Path("archive.btdx");
    Fixture::WriteFile(archive, built.Bytes);
    const QString cut = folder.Path("cut.btdx"); // inside the third entry's zlib stream
    Fixture::WriteFile(cut, built.Bytes.left(built.Index[2].Offset + 3));
    QByteArray corrupt = built.Bytes;
    corrupt[static_cast<qsizetype>(built.Index[2].Offset)] = 0; // not a zlib header
    const QString damaged = folder.Path("damaged.btdx");
    Fixture::WriteFile(damaged, corrupt);
    TOwnedFileData tooLong = built.Index[2];
    tooLong.OriginalSize = 1 << 20;

    // The message each failure path ends with.
    auto everyFailure = [&] {
        return std::vector<std::string>{
            Load(folder.Path("missing.btdx")).Error,
            Load(cut).Error,
            Load(folder.Root()).Error,
            ErrorOf([&] { ExtractEntry(folder.Path("missing.btdx"), built.Index[0], folder.Path("out")); }),
            ErrorOf([&] { ExtractEntry(archive, built.Index[0], folder.Path("no/folder/out")); }),
            ErrorOf([&] { ExtractEntry(archive, built.Index[0], archive); }),
            ErrorOf([&] { ExtractEntry(archive, tooLong, folder.Path("out")); }),        // inflated data too short
            ErrorOf([&] { ExtractEntry(damaged, built.Index[2], folder.Path("out")); }), // corrupt deflate data
            ErrorOf([&] { ExtractEntry(archive, built.Index[1], "/dev/full"); }),        // the write fails
            ErrorOf([&] { ExtractEntry(cut, built.Index[2], folder.Path("out")); }),     // the stream is cut
        };
    };
    everyFailure(); // first use allocates what stays for the process (locale data and the like)
    const int descriptors = OpenDescriptors();
    const std::size_t heap = HeapInUse();
    for (int round = 0; round < 100; ++round) {
        const std::vector<std::string> errors = everyFailure();
        for (std::size_t path = 0; path < errors.size(); ++path)
            ASSERT_NE(errors[path], "") << "failure path " << path << " in round " << round;
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_LT(HeapInUse(), heap + 64 * 1024);
}

// Files that are not regular never stall the program: each gives a defined message at once.
TEST(Reliability, FilesThatAreNotRegularGiveAMessageAndNeverBlock) {
    TempFolder folder;
    const QString fifo = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Fixture::Built built = Fixture::Build(Reference());
    const QString archive = folder.Path("archive.btdx");
    Fixture::WriteFile(archive, built.Bytes);

    EXPECT_EQ(Load(fifo).Error, Messages::StreamReadError);  // a FIFO with no writer, opened as an archive
    EXPECT_EQ(Load("/dev/zero").Error, Messages::UnknownId); // a device full of zeros
    EXPECT_EQ(Load("/dev/null").Error, Messages::StreamReadError);
    EXPECT_EQ(ErrorOf([&] { ExtractEntry(archive, built.Index[0], fifo); }), // a FIFO with no reader
              Messages::CannotCreate(fifo.toStdString(), "No such device or address"));
}

TEST(Reliability, ArchivesBeyondFourGibibytesAreListedAndExtracted) {
    TempFolder folder;
    const QString path = folder.Path("sparse.btdx");
    const std::int64_t far = (std::int64_t{5} << 30) + 7;
    const QByteArray content = Fixture::Noise(5000, 9);
    const QByteArray packed = Fixture::Compress(content, 6);
    Fixture::Archive archive;
    archive.Entries = {{"far\\away.bin", content, 6, far}};
    archive.NameTableOffset = far + packed.size();
    const Fixture::Built built = Fixture::Build(archive);
    // Header and record at the start, then the data and the name table after a hole of 5 GiB.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(built.Bytes.left(built.RecordsEnd)), built.RecordsEnd);
    ASSERT_TRUE(file.seek(far));
    ASSERT_EQ(file.write(built.Bytes.mid(built.RecordsEnd)), built.Bytes.size() - built.RecordsEnd); // data, names
    file.close();

    const LoadedIndex loaded = Load(path);
    ASSERT_EQ(loaded.Error, "");
    ASSERT_EQ(loaded.Files.Count(), 1u);
    const TOwnedFileData entry = loaded.Files.Owned(loaded.Files[0]);
    EXPECT_EQ(entry.FileName, "far\\away.bin");
    EXPECT_EQ(entry.Offset, far);
    ExtractEntry(path, entry, folder.Path("out"));
    EXPECT_TRUE(Fixture::ReadFile(folder.Path("out")) == content);
}

// The address space this process has mapped now, in bytes.
std::uint64_t MappedNow() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

enum class LimitedOutcome { Listed, OutOfMemory, OtherMessage, WrongCount, Died, NotConfined };

const char* Describe(LimitedOutcome outcome) {
    constexpr const char* Names[] = {"listed",        "out of memory", "another message",
                                     "a wrong count", "died",          "not confined"};
    return Names[static_cast<int>(outcome)];
}

// Loads and filters the archive in a child process that first confines itself (confine returns
// false when it cannot).
LimitedOutcome LoadConfined(const QString& path, std::size_t entries, const std::function<bool()>& confine) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!confine())
            ::_exit(static_cast<int>(LimitedOutcome::NotConfined));
        LimitedOutcome outcome = LimitedOutcome::Listed;
        try {
            TNameFilter filter(TCaseFolding(QLocale::c()));
            TFileDataArray files;
            ReadArchiveIndex(path, files);
            TFilterList every;
            TFilterList nines;
            filter.Apply(files, {}, every);
            filter.Forget();
            filter.Apply(files, "9", nines);
            if (files.Count() != entries || every.size() != entries || nines.empty())
                outcome = LimitedOutcome::WrongCount;
        } catch (const Exception& e) {
            outcome = e.what() == Messages::OutOfMemory ? LimitedOutcome::OutOfMemory : LimitedOutcome::OtherMessage;
        }
        ::_exit(static_cast<int>(outcome));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<LimitedOutcome>(WEXITSTATUS(status)) : LimitedOutcome::Died;
}

// ... in a child whose address space may grow by `room` bytes beyond what it has mapped, as a
// machine that is short of memory would allow.
LimitedOutcome LoadWithAddressSpaceLeft(const QString& path, std::uint64_t room, std::size_t entries) {
    return LoadConfined(path, entries, [room] {
        const rlimit limit{MappedNow() + room, MappedNow() + room};
        return ::setrlimit(RLIMIT_AS, &limit) == 0;
    });
}

// A name table followed by a large tail says nothing of how much room the names need: 600,000
// one-byte names take a few megabytes, whatever lies after them. A guess from the tail would
// take hundreds.
TEST(Reliability, ANameTableBeforeALargeTailLoadsWithinALimitedAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: no address-space limit can apply";
#endif
    constexpr std::size_t Entries = 600'000;
    TempFolder folder;
    const QString path = folder.Path("tail.btdx");
    {
        Fixture::Archive archive;
        for (std::size_t i = 0; i < Entries; ++i)
            archive.Entries.push_back({QByteArray(1, static_cast<char>('0' + i % 10)), {}});
        Fixture::WriteFile(path, Fixture::Build(archive).Bytes);
    }
    ::malloc_trim(0); // what making the archive took is given back, so the limits below mean what they say
    QFile tail(path);
    ASSERT_TRUE(tail.resize(tail.size() + 700'000'000)); // zeros that take no disk

    struct Case {
        const char* Label;
        std::uint64_t Room;
        LimitedOutcome Expected;
    };
    const Case cases[] = {
        {"300 MB to spare: room for every name", 300'000'000, LimitedOutcome::Listed},
        // The tail makes the first block of names the largest one (32 MiB), which does not fit
        // beside the entries and their view.
        {"40 MB to spare: the entries, not the first block of names", 40'000'000, LimitedOutcome::OutOfMemory},
        {"10 MB to spare: not even the entries", 10'000'000, LimitedOutcome::OutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const LimitedOutcome outcome = LoadWithAddressSpaceLeft(path, c.Room, Entries);
        EXPECT_EQ(Describe(outcome), std::string(Describe(c.Expected)));
    }
}

// A memory control group of the test's own, below the one this process is in, with a limit; it is
// removed when the test ends. Made only where this process may make one (as root, with the memory
// controller's files writable), which Valid() tells.
class TMemoryGroup {
public:
    explicit TMemoryGroup(std::uint64_t limit) {
        for (const auto& [folder, limitFile] : Candidates()) {
            const std::string made = folder + "/tolvik-test-" + std::to_string(::getpid());
            if (::mkdir(made.c_str(), 0755) != 0)
                continue;
            FFolder = made;
            if (WriteTo(limitFile, std::to_string(limit)))
                return;
            Remove();
        }
    }
    ~TMemoryGroup() { Remove(); }
    TMemoryGroup(const TMemoryGroup&) = delete;
    TMemoryGroup& operator=(const TMemoryGroup&) = delete;

    bool Valid() const { return !FFolder.empty(); }
    // Moves the calling process into the group.
    bool Join() const { return WriteTo("cgroup.procs", std::to_string(::getpid())); }

private:
    // The folders of this process's groups in cgroup v1's memory hierarchy and in v2's, with the
    // name of each one's limit file.
    static std::vector<std::pair<std::string, std::string>> Candidates() {
        std::vector<std::pair<std::string, std::string>> candidates;
        std::ifstream own("/proc/self/cgroup");
        for (std::string line; std::getline(own, line);) {
            const std::size_t first = line.find(':');
            const std::size_t second = line.find(':', first + 1);
            const std::string controllers = line.substr(first + 1, second - first - 1);
            const std::string group = line.substr(second + 1);
            if (controllers == "memory")
                candidates.emplace_back("/sys/fs/cgroup/memory" + group, "memory.limit_in_bytes");
            else if (line.compare(0, 3, "0::") == 0)
                candidates.emplace_back("/sys/fs/cgroup" + group, "memory.max");
        }
        return candidates;
    }
    bool WriteTo(const std::string& file, const std::string& text) const {
        std::ofstream out(FFolder + "/" + file);
        out << text;
        out.flush();
        return static_cast<bool>(out);
    }
    void Remove() {
        if (!FFolder.empty())
            ::rmdir(FFolder.c_str());
        FFolder.clear();
    }

    std::string FFolder;
};

// Under a memory limit of its control group (as a service with a memory limit runs), text of names
// beyond the limit is the out-of-memory message; taking it would have the group's out-of-memory
// killer end the program. The archive is a table of long names of zeros, which take no disk.
TEST(Reliability, NamesBeyondTheControlGroupsLimitAreAMessageNotAKill) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's own memory would count against the group's limit";
#endif
    constexpr std::uint64_t Limit = 96u << 20;
    constexpr std::size_t Entries = 2000;
    constexpr std::size_t NameBytes = 65535; // 256 MiB of text in all
    TempFolder folder;
    const QString path = folder.Path("long-names.btdx");
    {
        Fixture::Archive archive;
        for (std::size_t i = 0; i < Entries; ++i)
            archive.Entries.push_back({QByteArray(1, static_cast<char>('0' + i % 10)), {}});
        const Fixture::Built built = Fixture::Build(archive);
        QByteArray head = built.Bytes.left(static_cast<qsizetype>(built.NameTableOffset));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(head), head.size());
        for (std::size_t i = 0; i < Entries; ++i) {
            const char length[2] = {static_cast<char>(NameBytes & 0xff), static_cast<char>(NameBytes >> 8)};
            ASSERT_TRUE(file.seek(built.NameTableOffset + static_cast<qint64>(i * (2 + NameBytes))));
            ASSERT_EQ(file.write(length, 2), 2);
        }
        ASSERT_TRUE(file.resize(built.NameTableOffset + static_cast<qint64>(Entries * (2 + NameBytes))));
    }
    const TMemoryGroup group(Limit);
    if (!group.Valid())
        GTEST_SKIP() << "no memory control group can be made here";
    const LimitedOutcome outcome = LoadConfined(path, Entries, [&group] { return group.Join(); });
    EXPECT_EQ(Describe(outcome), std::string(Describe(LimitedOutcome::OutOfMemory)));
}

} // namespace
