#include "Extraction.h"
#include "ArchiveWriter.h"
#include "ErrorOf.h"
#include "Messages.h"
#include "TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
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

} // namespace
