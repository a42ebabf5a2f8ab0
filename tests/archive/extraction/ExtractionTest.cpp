#include "Extraction.h"
#include "ArchiveWriter.h"
#include "ErrorOf.h"
#include "Errors.h"
#include "Messages.h"
#include "TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int CopyBuffer = 61440;

struct Saved {
    std::string Error; // empty when the entry was written
    QByteArray Output; // the destination's bytes afterwards
};

// Writes bytes as an archive file, extracts entry from it and reads back the destination.
Saved Extract(const QByteArray& archiveBytes, const TOwnedFileData& entry) {
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const QString destination = folder.Path("out.bin");
    Fixture::WriteFile(archive, archiveBytes);
    Saved saved;
    saved.Error = ErrorOf([&] { ExtractEntry(archive, entry, destination); });
    saved.Output = Fixture::ReadFile(destination);
    return saved;
}

// Builds an archive of this one entry and extracts it. endAtData ends the file where the name
// table would start, so that a stream too short finds the end of the file.
Saved ExtractOnly(Fixture::Entry entry, bool endAtData = false) {
    Fixture::Archive archive;
    archive.Entries = {std::move(entry)};
    const Fixture::Built built = Fixture::Build(archive);
    return Extract(endAtData ? built.Bytes.left(built.NameTableOffset) : built.Bytes, built.Index[0]);
}

// One archive holding a single entry surrounded by other bytes, and the index record for it.
struct OneEntry {
    Fixture::Built Built;
    TOwnedFileData Entry() const { return Built.Index[1]; }
};

OneEntry Around(Fixture::Entry entry) {
    Fixture::Archive archive;
    archive.Entries = {{"before", Fixture::Noise(1000, 7)}, std::move(entry), {"after", Fixture::Noise(1000, 8)}};
    return {Fixture::Build(archive)};
}

// A deflate stream of data with the given window bits (negative: no zlib header), preceded by a
// preset dictionary when one is given.
QByteArray Deflate(const QByteArray& data, int windowBits, const QByteArray& dictionary = {}) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    if (!dictionary.isEmpty())
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.constData()),
                             static_cast<uInt>(dictionary.size()));
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// An archive of one stored entry with the given content, written to path.
Fixture::Built WriteSingleEntry(const QString& path, const QByteArray& content) {
    Fixture::Archive fixture;
    fixture.Entries = {{"x", content}};
    Fixture::Built built = Fixture::Build(fixture);
    Fixture::WriteFile(path, built.Bytes);
    return built;
}

TEST(Extraction, WritesExactlyTheEntrysContent) {
    struct Case {
        const char* Label;
        std::size_t Size;
        int Level;
    };
    const Case cases[] = {
        {"small stored", 300, Fixture::Stored},
        {"stored, several copy buffers", 3 * CopyBuffer + 17, Fixture::Stored},
        {"stored, exactly one buffer", CopyBuffer, Fixture::Stored},
        {"level 0", 5000, 0},
        {"level 1", 200'000, 1},
        {"level 6", 200'000, 6},
        {"level 9, several input blocks", 700'000, 9},
        {"one byte compressed", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const QByteArray content = Fixture::Noise(c.Size, static_cast<std::uint32_t>(c.Size));
        const OneEntry one = Around({"x", content, c.Level});
        const Saved saved = Extract(one.Built.Bytes, one.Entry());
        EXPECT_EQ(saved.Error, "");
        EXPECT_TRUE(saved.Output == content) << saved.Output.size() << " bytes written";
    }
}

TEST(Extraction, OriginalSizeIsTheOneLength) {
    const QByteArray content = Fixture::Noise(100'000, 4);
    struct Case {
        const char* Label;
        int Level;
        std::int32_t OriginalSize;
        std::string_view Error;
        QByteArray Expected;
    };
    const Case cases[] = {
        {"stored, shorter than the data", Fixture::Stored, 70'000, "", content.left(70'000)},
        {"inflated stream longer than asked", 6, 70'000, "", content.left(70'000)},
        {"inflated stream shorter than asked", 6, 150'000, Messages::StreamReadError, content.left(CopyBuffer)},
        {"stored zero", Fixture::Stored, 0, "", {}},
        {"compressed zero", 6, 0, "", {}},
        // The top bit makes it 4 GiB - 1, not a negative count: the data runs out.
        {"top bit set", 6, -1, Messages::StreamReadError, content.left(CopyBuffer)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const Saved saved = ExtractOnly({"x", content, c.Level, {}, {}, c.OriginalSize});
        EXPECT_EQ(saved.Error, c.Error);
        EXPECT_TRUE(saved.Output == c.Expected) << saved.Output.size() << " bytes written";
    }
}

TEST(Extraction, CompressedSizeBoundsNothing) {
    // A packed size far too small, or 1, still inflates the whole stream.
    const QByteArray content = Fixture::Noise(150'000, 5);
    for (std::int32_t packed : {1, 10, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(packed);
        const Saved saved = ExtractOnly({"x", content, 6, {}, packed});
        EXPECT_EQ(saved.Error, "");
        EXPECT_TRUE(saved.Output == content);
    }
}

TEST(Extraction, BadDataFailsWithItsMessageKeepingCompleteBuffers) {
    const QByteArray content = Fixture::Noise(100'000, 6);
    QByteArray corruptHeader = Fixture::Compress(content, 6);
    corruptHeader[0] = 0x79;
    QByteArray truncatedStream = Fixture::Compress(content, 6);
    truncatedStream.truncate(truncatedStream.size() / 2);
    QByteArray badBlockType = Fixture::Compress(content, 6);
    badBlockType[2] = static_cast<char>(0x07); // final block of the reserved type 3
    struct Case {
        const char* Label;
        QByteArray Data;
        std::string_view Error;
    };
    const Case cases[] = {
        {"corrupt zlib header", corruptHeader, "data error"},
        {"raw deflate without the zlib header", Deflate(content, -15), "data error"},
        {"preset dictionary", Deflate(content, 15, "some preset dictionary text"), "need dictionary"},
        {"reserved deflate block type", badBlockType, "data error"},
        {"stream cut at the end of the file", truncatedStream, Messages::StreamReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const Saved saved = ExtractOnly({"x", content, 6, {}, {}, {}, c.Data}, true);
        EXPECT_EQ(saved.Error, c.Error);
        EXPECT_EQ(saved.Output.size() % CopyBuffer, 0);
        EXPECT_TRUE(saved.Output == content.left(saved.Output.size()));
    }
}

TEST(Extraction, OffsetPastTheEndFailsWithTheReadError) {
    const QByteArray content = Fixture::Noise(100, 9);
    for (int level : {Fixture::Stored, 6}) {
        SCOPED_TRACE(level);
        const Saved saved = ExtractOnly({"x", content, level, std::int64_t{1} << 33});
        EXPECT_EQ(saved.Error, Messages::StreamReadError);
        EXPECT_TRUE(saved.Output.isEmpty());
    }
}

TEST(Extraction, ReachesDataBeyondFourGibibytesInASparseArchive) {
    TempFolder folder;
    const QString path = folder.Path("big.btdx");
    const std::int64_t offset = (std::int64_t{1} << 32) + 12345;
    const QByteArray content = Fixture::Noise(80'000, 10);
    const QByteArray packed = Fixture::Compress(content, 6);
    Fixture::WriteFile(path, "sparse");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(packed), packed.size());
    file.close();

    const QString out = folder.Path("out.bin");
    ExtractEntry(path, {"x", offset, static_cast<std::int32_t>(packed.size()), 80'000}, out);
    EXPECT_TRUE(Fixture::ReadFile(out) == content);
    ExtractEntry(path, {"x", offset, 0, static_cast<std::int32_t>(packed.size())}, out);
    EXPECT_TRUE(Fixture::ReadFile(out) == packed);
}

TEST(Extraction, DestinationsThatCannotBeCreated) {
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const Fixture::Built built = WriteSingleEntry(archive, Fixture::Noise(500, 11));
    const QString hardLink = folder.Path("hard.btdx");
    const QString symLink = folder.Path("soft.btdx");
    ASSERT_EQ(::link(QFile::encodeName(archive).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_TRUE(QFile::link(archive, symLink));
    const QString noFolder = folder.Path("missing/out.bin");

    struct Case {
        const char* Label;
        QString Destination;
        std::string Error;
    };
    const Case cases[] = {
        {"folder does not exist", noFolder,
         Messages::CannotCreate(noFolder.toStdString(), "No such file or directory")},
        {"a folder", folder.Root(), Messages::CannotCreate(folder.Root().toStdString(), "Is a directory")},
        {"the archive itself", archive, Messages::CannotCreate(archive.toStdString(), "Device or resource busy")},
        {"a hard link to the archive", hardLink,
         Messages::CannotCreate(hardLink.toStdString(), "Device or resource busy")},
        {"a symbolic link to the archive", symLink,
         Messages::CannotCreate(symLink.toStdString(), "Device or resource busy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(ErrorOf([&] { ExtractEntry(archive, built.Index[0], c.Destination); }), c.Error);
        EXPECT_TRUE(Fixture::ReadFile(archive) == built.Bytes);
    }
}

// A link is written through to the file it points at; a link pointing nowhere would have the file
// created at its far end, in a folder the user never saw, so it is refused and nothing is created.
TEST(Extraction, ALinkIsWrittenThroughOnlyToAFileThatExists) {
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const Fixture::Built built = WriteSingleEntry(archive, "the entry");
    ASSERT_TRUE(QDir(folder.Root()).mkpath("chosen") && QDir(folder.Root()).mkpath("elsewhere"));
    const QString target = folder.Path("elsewhere/planted.txt");

    const QString dangling = folder.Path("chosen/readme.txt");
    ASSERT_TRUE(QFile::link("../elsewhere/planted.txt", dangling));
    EXPECT_EQ(ErrorOf([&] { ExtractEntry(archive, built.Index[0], dangling); }),
              Messages::CannotCreate(dangling.toStdString(), "Too many levels of symbolic links"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QFileInfo(dangling).symLinkTarget(), target);

    Fixture::WriteFile(target, "the user's old text, longer than the entry");
    ExtractEntry(archive, built.Index[0], dangling);
    EXPECT_EQ(Fixture::ReadFile(target), "the entry");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

TEST(Extraction, ReplacesAnExistingDestination) {
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const QString out = folder.Path("out.bin");
    const Fixture::Built built = WriteSingleEntry(archive, "short");
    Fixture::WriteFile(out, Fixture::Noise(10'000, 12));
    ExtractEntry(archive, built.Index[0], out);
    EXPECT_EQ(Fixture::ReadFile(out), "short");
}

TEST(Extraction, ADestinationThatTakesFewerBytesFailsWithTheWriteError) {
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const Fixture::Built built = WriteSingleEntry(archive, Fixture::Noise(500, 13));
    EXPECT_EQ(ErrorOf([&] { ExtractEntry(archive, built.Index[0], "/dev/full"); }), Messages::StreamWriteError);
}

TEST(Extraction, AMissingArchiveFailsWithTheOpenErrorAndCreatesNothing) {
    TempFolder folder;
    const QString archive = folder.Path("gone.btdx");
    const QString out = folder.Path("out.bin");
    const auto extract = [&] { ExtractEntry(archive, {"x", 0, 0, 10}, out); };
    EXPECT_EQ(ErrorOf(extract), Messages::CannotOpen(archive.toStdString(), "No such file or directory"));
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Counts what a copy reports; stops it (as the user's Cancel does) once it has been told of
// stopAfter buffers, noting how many bytes the destination then held.
class TRecordedProgress final : public TCopyProgress {
public:
    TRecordedProgress(std::optional<int> stopAfter, QString destination)
        : FStopAfter(stopAfter), FDestination(std::move(destination)) {}

    void Written(std::size_t bytes) override {
        Reported += bytes;
        ++Buffers;
        if (FStopAfter && Buffers == *FStopAfter) {
            WrittenWhenStopped = QFileInfo(FDestination).size();
            throw EAbort();
        }
    }

    std::uint64_t Reported = 0;
    int Buffers = 0;
    qint64 WrittenWhenStopped = -1;

private:
    std::optional<int> FStopAfter;
    QString FDestination;
};

// A copy with its progress told: what was reported, and how it ended, for stored and compressed
// entries that end in one buffer, in several, or short of their size (a failure keeps the complete
// buffers, a stop removes them), and for a stop after k buffers.
TEST(Extraction, TellsItsProgressAndStopsWhenAsked) {
    const QByteArray content = Fixture::Noise(5 * CopyBuffer + 123, 14);
    struct Case {
        const char* Label;
        int Level;
        qsizetype Size;               // of the content the entry holds
        std::optional<int> StopAfter; // buffers, where the copy is stopped
        std::string_view Error;       // what the extraction ends with
        std::uint64_t Reported;       // bytes reported, all told
        bool Kept;                    // whether the destination is there afterwards
    };
    const std::uint64_t whole = static_cast<std::uint64_t>(content.size());
    const Case cases[] = {
        {"stored, several buffers", Fixture::Stored, content.size(), {}, "", whole, true},
        {"compressed, several buffers", 6, content.size(), {}, "", whole, true},
        {"stored, one buffer", Fixture::Stored, 100, {}, "", 100, true},
        {"stored, nothing to write", Fixture::Stored, 0, {}, "", 0, true},
        {"stored, stopped after 2 buffers", Fixture::Stored, content.size(), 2, "", 2 * CopyBuffer, false},
        {"compressed, stopped after 3 buffers", 9, content.size(), 3, "", 3 * CopyBuffer, false},
        {"stored, stopped after the last buffer", Fixture::Stored, content.size(), 6, "", whole, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TempFolder folder;
        const QString archive = folder.Path("archive.btdx");
        const QString destination = folder.Path("out.bin");
        Fixture::Archive fixture;
        fixture.Entries = {{"x", content.left(c.Size), c.Level}};
        const Fixture::Built built = Fixture::Build(fixture);
        Fixture::WriteFile(archive, built.Bytes);
        TRecordedProgress progress(c.StopAfter, destination);
        const std::string error = ErrorOf([&] { ExtractEntry(archive, built.Index[0], destination, &progress); });
        EXPECT_EQ(error, c.Error); // a stop is the silent abort: no message
        EXPECT_EQ(progress.Reported, c.Reported);
        EXPECT_EQ(QFileInfo::exists(destination), c.Kept);
        if (c.StopAfter)
            EXPECT_EQ(progress.WrittenWhenStopped, static_cast<qint64>(c.Reported));
        else
            EXPECT_TRUE(Fixture::ReadFile(destination) == content.left(c.Size));
        EXPECT_TRUE(Fixture::ReadFile(archive) == built.Bytes);
    }
}

// A failure in the middle of a copy with its progress told is the same failure as without: the
// complete buffers stay, and they are what was reported.
TEST(Extraction, AFailureWithProgressKeepsTheBuffersReported) {
    const QByteArray content = Fixture::Noise(4 * CopyBuffer, 15);
    for (const int level : {Fixture::Stored, 6}) {
        SCOPED_TRACE(level);
        TempFolder folder;
        const QString archive = folder.Path("archive.btdx");
        const QString destination = folder.Path("out.bin");
        Fixture::Archive fixture;
        fixture.Entries = {{"x", content, level}};
        const Fixture::Built built = Fixture::Build(fixture);
        // The data ends halfway: the file stops where the entry's stored bytes are half read.
        const qint64 cut =
            built.Index[0].Offset + (level == Fixture::Stored ? content.size() : built.Index[0].CompressedSize) / 2;
        Fixture::WriteFile(archive, built.Bytes.left(cut));
        TRecordedProgress progress({}, destination);
        EXPECT_EQ(ErrorOf([&] { ExtractEntry(archive, built.Index[0], destination, &progress); }),
                  Messages::StreamReadError);
        const QByteArray written = Fixture::ReadFile(destination);
        EXPECT_EQ(static_cast<std::uint64_t>(written.size()), progress.Reported);
        EXPECT_EQ(written.size() % CopyBuffer, 0);
        EXPECT_TRUE(written == content.left(written.size()));
    }
}

// A stop removes the name the user chose, and only what this save wrote there: a link written
// through stays, and so does the file it leads to, with what was written; the archive stays.
TEST(Extraction, AStopThroughALinkLeavesTheLinkAndItsFile) {
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const Fixture::Built built = WriteSingleEntry(archive, Fixture::Noise(3 * CopyBuffer, 16));
    const QString target = folder.Path("target.bin");
    const QString link = folder.Path("link.bin");
    Fixture::WriteFile(target, "the user's old file");
    ASSERT_TRUE(QFile::link(target, link));
    TRecordedProgress progress(1, link);
    EXPECT_EQ(ErrorOf([&] { ExtractEntry(archive, built.Index[0], link, &progress); }), "");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Fixture::ReadFile(target), "the user's old file");
    EXPECT_TRUE(Fixture::ReadFile(archive) == built.Bytes);
}

// The files of a folder, hidden ones too, by name.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat StatusOf(const QString& path) {
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

mode_t ModeOf(const QString& path) {
    return StatusOf(path).st_mode & 07777;
}

// A file that a save replaces keeps its bytes until the new ones are complete: a stop leaves it as
// the user had it, and nothing beside it; a complete save puts the new bytes under its name with
// its mode; a failure leaves the complete buffers written, as a save in place would. A link stays
// a link, written through; a file with another hard link is written in place, so that both its
// names see the new bytes.
TEST(Extraction, AReplacedFileStaysAsItWasUntilTheNewOneIsComplete) {
    const QByteArray content = Fixture::Noise(4 * CopyBuffer, 21);
    const QByteArray old = "the user's old file";
    enum class TName { File, Link, SecondHardLink };
    enum class TEnd { Whole, Stopped, Failed };
    struct Case {
        const char* Label;
        TName Name;
        TEnd End;
        QByteArray Expected; // the file's bytes afterwards
        QStringList Files;   // the folder's files afterwards
    };
    const QStringList alone = {"archive.btdx", "old.bin"};
    const QStringList linked = {"archive.btdx", "name.bin", "old.bin"};
    const Case cases[] = {
        {"a file, saved whole", TName::File, TEnd::Whole, content, alone},
        {"a file, stopped", TName::File, TEnd::Stopped, old, alone},
        {"a file, failing halfway", TName::File, TEnd::Failed, content.left(2 * CopyBuffer), alone},
        {"a link to a file, saved whole", TName::Link, TEnd::Whole, content, linked},
        {"a link to a file, stopped", TName::Link, TEnd::Stopped, old, linked},
        {"a file of two links, saved whole", TName::SecondHardLink, TEnd::Whole, content, linked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TempFolder folder;
        const QString archive = folder.Path("archive.btdx");
        Fixture::Archive fixture;
        fixture.Entries = {{"x", content}};
        const Fixture::Built built = Fixture::Build(fixture);
        // For a failure, the archive ends where the entry's data is half read.
        Fixture::WriteFile(archive, c.End == TEnd::Failed ? built.Bytes.left(built.Index[0].Offset + content.size() / 2)
                                                          : built.Bytes);
        const QString file = folder.Path("old.bin");
        Fixture::WriteFile(file, old);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        QString name = file;
        if (c.Name == TName::Link) {
            name = folder.Path("name.bin");
            ASSERT_TRUE(QFile::link(file, name));
        } else if (c.Name == TName::SecondHardLink) {
            name = folder.Path("name.bin");
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()), 0);
        }
        TRecordedProgress progress(c.End == TEnd::Stopped ? std::optional(2) : std::nullopt, name);
        EXPECT_EQ(ErrorOf([&] { ExtractEntry(archive, built.Index[0], name, &progress); }),
                  c.End == TEnd::Failed ? Messages::StreamReadError : "");
        EXPECT_TRUE(Fixture::ReadFile(file) == c.Expected);
        EXPECT_TRUE(Fixture::ReadFile(name) == c.Expected);
        EXPECT_EQ(QFileInfo(name).isSymLink(), c.Name == TName::Link);
        EXPECT_EQ(ModeOf(file), 0640u);
        EXPECT_EQ(FilesIn(folder.Root()), c.Files);
    }
}

// Makes the names in folder impossible to remove, or back; false where this machine cannot. A
// user's own folder without write permission does it, but not for root, whom an append-only
// folder stops (where the file system has the flag).
// Makes a folder keep the files it has (rootFlag FS_APPEND_FL: it still takes new ones) or keep
// to them (FS_IMMUTABLE_FL: it takes none), or undoes that. Root passes over a folder's mode, so
// root sets the flag; anyone else takes write access away, which does both.
bool LockFolder(const QString& folder, int rootFlag, bool locked) {
    const QByteArray path = QFile::encodeName(folder);
    if (::geteuid() != 0)
        return ::chmod(path.constData(), locked ? 0500 : 0700) == 0;
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
    flags = locked ? flags | rootFlag : flags & ~rootFlag;
    done = done && ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(handle);
    return done;
}

bool SetUnremovable(const QString& folder, bool unremovable) {
    return LockFolder(folder, FS_APPEND_FL, unremovable);
}

// Stops a copy after its first buffer, once the destination's folder no longer lets it go.
class TStopInAFolderThatKeepsItsFiles final : public TCopyProgress {
public:
    explicit TStopInAFolderThatKeepsItsFiles(QString folder) : FFolder(std::move(folder)) {}
    void Written(std::size_t) override {
        Locked = SetUnremovable(FFolder, true);
        throw EAbort();
    }
    bool Locked = false;

private:
    QString FFolder;
};

// A stopped save whose file cannot be removed says so, with the file's path and the system's text.
TEST(Extraction, AStopWhoseFileCannotBeRemovedSaysSo) {
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const Fixture::Built built = WriteSingleEntry(archive, Fixture::Noise(2 * CopyBuffer, 17));
    ASSERT_TRUE(QDir(folder.Root()).mkpath("kept"));
    const QString destination = folder.Path("kept/out.bin");
    TStopInAFolderThatKeepsItsFiles progress(folder.Path("kept"));
    const std::string error = ErrorOf([&] { ExtractEntry(archive, built.Index[0], destination, &progress); });
    if (!progress.Locked)
        GTEST_SKIP() << "this file system cannot keep a folder's files";
    SetUnremovable(folder.Path("kept"), false);
    EXPECT_EQ(error, Messages::CannotRemove(destination.toStdString(),
                                            ::geteuid() == 0 ? "Operation not permitted" : "Permission denied"));
    EXPECT_TRUE(QFileInfo::exists(destination));
}

// Where the folder takes no new file, a file is replaced by writing it in place, as the only way
// left.
TEST(Extraction, AFileInAFolderThatTakesNoNewFileIsReplacedInPlace) {
    TempFolder folder;
    const QString archive = folder.Path("archive.btdx");
    const QByteArray content = Fixture::Noise(2 * CopyBuffer, 22);
    const Fixture::Built built = WriteSingleEntry(archive, content);
    ASSERT_TRUE(QDir(folder.Root()).mkpath("fixed"));
    const QString destination = folder.Path("fixed/out.bin");
    Fixture::WriteFile(destination, "the user's old file");
    const ino_t before = StatusOf(destination).st_ino;
    if (!LockFolder(folder.Path("fixed"), FS_IMMUTABLE_FL, true))
        GTEST_SKIP() << "this file system cannot close a folder to new files";
    const std::string error = ErrorOf([&] { ExtractEntry(archive, built.Index[0], destination); });
    LockFolder(folder.Path("fixed"), FS_IMMUTABLE_FL, false);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Fixture::ReadFile(destination) == content);
    EXPECT_EQ(StatusOf(destination).st_ino, before); // the same file, written in place
    EXPECT_EQ(FilesIn(folder.Path("fixed")), QStringList{"out.bin"});
}

} // namespace
