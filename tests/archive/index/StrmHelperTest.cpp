/*
 * Checks the little-endian field and string reads and the file stream under them, all on real
 * files. StreamOver writes the given bytes and opens them, and dereferencing it gives the stream
 * that the read functions advance. Running out of bytes is an error of the read, while a seek to
 * an impossible place is accepted and shows only at the next read.
 */
#include "StrmHelper.h"
#include "ArchiveWriter.h"
#include "ErrorOf.h"
#include "Errors.h"
#include "Messages.h"
#include "TFileStream.h"
#include "TempFiles.h"

#include <gtest/gtest.h>

namespace {

// A file stream over bytes written to a private file.
class StreamOver {
public:
    explicit StreamOver(const QByteArray& bytes) {
        Fixture::WriteFile(FFolder.Path("data"), bytes);
        FStream.emplace(TFileStream::OpenRead(FFolder.Path("data")));
    }
    TFileStream& operator*() { return *FStream; }

private:
    TempFolder FFolder;
    // Optional because the stream can be opened only after the constructor has written the file.
    // Declared after the folder, it is destroyed first, so the file is closed before its folder
    // goes.
    std::optional<TFileStream> FStream;
};

TEST(StrmHelper, ReadsLittleEndianFieldsInSequence) {
    StreamOver stream(QByteArray::fromHex("3412"
                                          "feffffff"
                                          "0807060504030201"
                                          "0000000000000080"));
    // The low byte comes first: 34 12 reads as 0x1234, and FE FF FF FF as -2. The fields sum to 2
    // + 4 + 8 + 8 = 22 bytes, which the position confirms at the end.
    EXPECT_EQ(ReadUInt16(*stream), 0x1234);
    EXPECT_EQ(ReadInt32(*stream), -2);
    EXPECT_EQ(ReadInt64(*stream), 0x0102030405060708);
    EXPECT_EQ(ReadInt64(*stream), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ((*stream).Position(), 22);
}

TEST(StrmHelper, AShortReadFailsWithTheReadError) {
    // Each stream is one byte shorter than the field asked of it: 7 of 8, 3 of 4 and 1 of 2.
    StreamOver stream(QByteArray::fromHex("01020304050607"));
    EXPECT_EQ(ErrorOf([&] { ReadInt64(*stream); }), Messages::StreamReadError);
    StreamOver shorter(QByteArray::fromHex("010203"));
    EXPECT_EQ(ErrorOf([&] { ReadInt32(*shorter); }), Messages::StreamReadError);
    StreamOver single(QByteArray::fromHex("01"));
    EXPECT_EQ(ErrorOf([&] { ReadUInt16(*single); }), Messages::StreamReadError);
}

TEST(StrmHelper, AnsiStringsHaveExactlyTheirCount) {
    StreamOver stream("abcdef");
    EXPECT_EQ(ReadAnsiString(*stream, 0), "");
    EXPECT_EQ((*stream).Position(), 0);
    EXPECT_EQ(ReadAnsiString(*stream, 4), "abcd");
    // Only "ef" is left, and a string is never returned shorter than its count.
    EXPECT_THROW(ReadAnsiString(*stream, 3), EReadError);
    // The form the index reader reads names with: the same bytes, in place or in the spare string.
    StreamOver names(Fixture::Noise(100'000, 4));
    // The same size and seed give the same noise, so this is the file's content. After 3 + 70,000
    // bytes, 29,997 remain, and the last request for 30,000 must fail.
    const QByteArray all = Fixture::Noise(100'000, 4);
    AnsiString spare;
    EXPECT_EQ(ReadAnsiString(*names, 3, spare), all.left(3).toStdString());
    EXPECT_EQ(ReadAnsiString(*names, 70'000, spare), all.mid(3, 70'000).toStdString());
    EXPECT_EQ(ReadAnsiString(*names, 0, spare), "");
    EXPECT_THROW(ReadAnsiString(*names, 30'000, spare), EReadError);
}

TEST(FileStream, SeeksAreRelativeOrAbsoluteAndNeverFailByThemselves) {
    StreamOver stream(Fixture::Noise(200'000, 3));
    const QByteArray all = Fixture::Noise(200'000, 3);
    TFileStream& s = *stream;
    EXPECT_EQ(s.Seek(100'000, TSeekOrigin::Beginning), 100'000);
    EXPECT_EQ(s.Seek(-4, TSeekOrigin::Current), 99'996);
    EXPECT_EQ(ReadAnsiString(s, 8), all.mid(99'996, 8).toStdString());
    s.Seek(10, TSeekOrigin::Beginning); // back before the buffered range
    EXPECT_EQ(ReadAnsiString(s, 3), all.mid(10, 3).toStdString());
    EXPECT_EQ(ReadAnsiString(s, 5000), all.mid(13, 5000).toStdString()); // a bulk read after a buffered one
    s.Seek(1LL << 40, TSeekOrigin::Beginning);
    EXPECT_THROW(ReadInt32(s), EReadError);
    s.Seek(-1, TSeekOrigin::Beginning);
    EXPECT_THROW(ReadInt32(s), EReadError);
    // From the largest position, moving on by as much again would overflow; the position stays at
    // the maximum instead.
    s.Seek(std::numeric_limits<std::int64_t>::max(), TSeekOrigin::Beginning);
    EXPECT_EQ(s.Seek(std::numeric_limits<std::int64_t>::max(), TSeekOrigin::Current),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(ReadInt32(s), EReadError);
}

} // namespace
