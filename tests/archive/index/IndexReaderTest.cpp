/*
 * Checks how an archive file is turned into entries with names, and what remains when the file is
 * damaged, cut short or too large for the memory allowed. A test describes an archive, often
 * Sample() with one field changed; Fixture::Build turns it into bytes and the index expected from
 * them, and LoadBytes passes those bytes through a real file. The result carries an error text
 * beside the files, so a failed load can still be compared entry by entry. A refused header or
 * count leaves no entries, while a failure after the entries are sized keeps what was read until
 * then.
 */
#include "IndexReader.h"
#include "ArchiveWriter.h"
#include "Errors.h"
#include "LoadedIndex.h"
#include "Messages.h"
#include "QtPrinters.h"
#include "TempFiles.h"

#include <QDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The default budget is the largest 64-bit value, so that only the tests that pass a budget of
// their own can run into the memory limit.
LoadedIndex LoadBytes(const QByteArray& bytes, std::uint64_t budget = std::numeric_limits<std::uint64_t>::max()) {
    TempFolder folder;
    const QString path = folder.Path("archive.btdx");
    Fixture::WriteFile(path, bytes);
    return LoadIndex(path, budget);
}

// The four entries differ where the reader could slip: the first is stored as it is, the second
// shrinks when compressed, and the third has an empty name between two named ones. Changing an
// entry moves the offsets and cuts worked out from this sample in the tests below.
Fixture::Archive Sample() {
    Fixture::Archive archive;
    archive.Entries = {
        {"models\\armor\\helmet.obj", Fixture::Noise(300, 1)},
        {"textures\\sky.png", QByteArray(5000, 'a'), 6},
        {"", "no name"},
        {"sound/fx/boom.wav", Fixture::Noise(70, 2), 9},
    };
    return archive;
}

// The entries up to filled as the whole file gives them, the rest zeroed with empty names.
std::vector<TOwnedFileData> Partial(std::vector<TOwnedFileData> full, std::size_t filled) {
    // The vector came in by value, so the caller's index stays whole. With filled at 0 every entry
    // is zeroed, yet the count stays the same, which is what a sized but unread index looks like.
    for (std::size_t i = filled; i < full.size(); ++i)
        full[i] = TOwnedFileData{};
    return full;
}

TEST(IndexReader, ReadsEveryRecordAndNameInArchiveOrder) {
    const Fixture::Built built = Fixture::Build(Sample());
    const LoadedIndex loaded = LoadBytes(built.Bytes);
    ASSERT_EQ(loaded.Error, "");
    const std::vector<TOwnedFileData> files = Owned(loaded.Files);
    // The comparison with the writer's index covers every field. The figures after it are written
    // out by hand, so that the test does not rest on the writer alone.
    EXPECT_EQ(files, built.Index);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].FileName, "models\\armor\\helmet.obj");
    // The header takes 24 bytes and each record 36, so the first entry's data starts at 24 + 4 *
    // 36 = 168, straight after the last record.
    EXPECT_EQ(files[0].Offset, 24 + 4 * 36);
    // A compressed size of 0 marks an entry stored uncompressed; its length is then the original
    // size alone.
    EXPECT_EQ(files[0].CompressedSize, 0);
    EXPECT_EQ(files[0].OriginalSize, 300);
    EXPECT_GT(files[1].CompressedSize, 0);
    EXPECT_EQ(files[1].OriginalSize, 5000);
    EXPECT_EQ(files[2].FileName, ""); // and the next name starts right after its length
    EXPECT_EQ(files[3].FileName, "sound/fx/boom.wav");
}

TEST(IndexReader, DecodesNamesAsUtf8WithInvalidBytesReplaced) {
    constexpr const char* ByteOrderMark = "\xef\xbb\xbf";
    Fixture::Archive archive;
    archive.Entries = {{"データ\\ファイル.txt", "x"},
                       {"bad\xff\xfe.bin", "y"},
                       {"caf\xc3", "z"},
                       {QByteArray(ByteOrderMark) + "abc", "w"},
                       {"ab" + QByteArray(ByteOrderMark) + "c", "v"}};
    const Fixture::Built built = Fixture::Build(archive);
    const LoadedIndex loaded = LoadBytes(built.Bytes);
    ASSERT_EQ(loaded.Error, "");
    const std::vector<TOwnedFileData> files = Owned(loaded.Files);
    EXPECT_EQ(files[0].FileName, QString::fromUtf8(u8"データ\\ファイル.txt"));
    // Each invalid byte gives a replacement character of its own, so FF FE becomes two of them and
    // the text after them is kept.
    EXPECT_EQ(files[1].FileName, QString::fromUtf16(u"bad\uFFFD\uFFFD.bin"));
    // C3 opens a two-byte sequence that the end of the name cuts off; it becomes one replacement
    // character and does not take in bytes of the next name.
    EXPECT_EQ(files[2].FileName, QString::fromUtf16(u"caf\uFFFD"));
    // A byte-order mark is a character of the name wherever it stands, the start included.
    EXPECT_EQ(files[3].FileName, QStringView(u"\uFEFFabc").toString()); // fromUtf16 would drop it
    EXPECT_EQ(files[4].FileName, QStringView(u"ab\uFEFFc").toString());
    EXPECT_EQ(files, built.Index);
}

TEST(IndexReader, ZeroEntriesLoadEvenWithTheNameTableOutsideTheFile) {
    Fixture::Archive archive;
    // An offset this far out would be a short read as soon as one name was wanted. With no entries
    // there is no name to read, so the load has to succeed.
    archive.NameTableOffset = 1'000'000;
    const LoadedIndex loaded = LoadBytes(Fixture::Build(archive).Bytes);
    EXPECT_EQ(loaded.Error, "");
    EXPECT_TRUE(loaded.Files.IsEmpty());
}

struct HeaderCase {
    const char* Label;
    Fixture::Archive Archive;
    std::string_view Message;
};

TEST(IndexReader, RefusesBadHeadersBeforeSizingTheEntries) {
    // Every case starts from a fresh valid sample, so the refusal can only come from the fields
    // the case changes.
    auto with = [](auto change) {
        Fixture::Archive archive = Sample();
        change(archive);
        return archive;
    };
    // The case with both a bad version and a bad tag fixes the order of the checks: the version is
    // reported first. The negative counts must be caught while still signed, since -1 taken as an
    // unsigned size would be an enormous request.
    const HeaderCase cases[] = {
        {"bad magic", with([](auto& a) { a.Magic = "BTDY"; }), Messages::UnknownId},
        {"lower-case magic", with([](auto& a) { a.Magic = "btdx"; }), Messages::UnknownId},
        {"other type tag", with([](auto& a) { a.Type = "DX10"; }), Messages::UnknownId},
        {"version 2", with([](auto& a) { a.Version = 2; }), Messages::UnsupportedVersion},
        {"version 0", with([](auto& a) { a.Version = 0; }), Messages::UnsupportedVersion},
        {"version -1", with([](auto& a) { a.Version = -1; }), Messages::UnsupportedVersion},
        {"bad version and bad tag", with([](auto& a) { a.Version = 7, a.Type = "XXXX"; }),
         Messages::UnsupportedVersion},
        {"negative count", with([](auto& a) { a.Count = -1; }), Messages::RangeCheckError},
        {"most negative count", with([](auto& a) { a.Count = std::numeric_limits<std::int32_t>::min(); }),
         Messages::RangeCheckError},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const LoadedIndex loaded = LoadBytes(Fixture::Build(c.Archive).Bytes);
        EXPECT_EQ(loaded.Error, c.Message);
        EXPECT_TRUE(loaded.Files.IsEmpty());
    }
}

TEST(IndexReader, RefusesACountOverTheMemoryBudgetBeforeAllocating) {
    Fixture::Archive archive = Sample();
    archive.Count = 400'000'000; // a few hundred bytes claiming hundreds of millions of entries
    const QByteArray bytes = Fixture::Build(archive).Bytes;

    // One byte less than the entries cost is enough for a refusal, and nothing may be allocated:
    // the file list stays empty instead of holding zeroed entries.
    const LoadedIndex refused = LoadBytes(bytes, IndexMemoryCost(400'000'000) - 1);
    EXPECT_EQ(refused.Error, Messages::OutOfMemory);
    EXPECT_TRUE(refused.Files.IsEmpty());

    // A budget of exactly the cost is accepted. The header now claims 1000 entries where four were
    // written, so the load fails later, as a short read, and keeps all 1000 slots.
    archive.Count = 1000;
    const LoadedIndex allowed = LoadBytes(Fixture::Build(archive).Bytes, IndexMemoryCost(1000));
    EXPECT_EQ(allowed.Error, Messages::StreamReadError); // sized, then the records run out
    EXPECT_EQ(allowed.Files.Count(), 1000u);
}

// The names' text counts against the budget with the entries: text that would go past it fails
// as memory that cannot be had, the entries and the names read before it kept.
TEST(IndexReader, NamesWhoseTextGoesBeyondTheBudgetFailAsMemoryRunningOut) {
    constexpr std::size_t Count = 1000;
    constexpr std::size_t NameBytes = 1000;
    Fixture::Archive archive;
    // Each number is padded with dashes to 1000 bytes, which makes the names distinct and equally
    // long. Being ASCII they decode to 1000 UTF-16 units, so each one costs 2000 bytes of budget.
    for (std::size_t i = 0; i < Count; ++i)
        archive.Entries.push_back({QByteArray::number(qulonglong(i)).leftJustified(NameBytes, '-'), "x"});
    const Fixture::Built built = Fixture::Build(archive);
    const std::uint64_t nameText = NameBytes * sizeof(char16_t);

    // The budget pays for the entries and for this many names. With 500 there is room for
    // 1,000,000 bytes of text, so names 0 to 499 are read and the next one fails.
    for (const std::size_t fitting : {std::size_t{0}, std::size_t{1}, std::size_t{500}, Count - 1}) {
        SCOPED_TRACE(fitting);
        const LoadedIndex loaded = LoadBytes(built.Bytes, IndexMemoryCost(Count) + fitting * nameText);
        EXPECT_EQ(loaded.Error, Messages::OutOfMemory);
        // The records were read before any name, so their offsets and sizes are expected in full
        // even where the name is empty.
        std::vector<TOwnedFileData> expected = built.Index;
        for (std::size_t i = fitting; i < Count; ++i)
            expected[i].FileName.clear();
        EXPECT_EQ(Owned(loaded.Files), expected);
    }
    // Room for exactly all the names is enough: the limit is passed only by going beyond it, not
    // by reaching it.
    const LoadedIndex whole = LoadBytes(built.Bytes, IndexMemoryCost(Count) + Count * nameText);
    EXPECT_EQ(whole.Error, "");
    EXPECT_EQ(Owned(whole.Files), built.Index);
}

TEST(IndexReader, TruncationKeepsWhatWasReadBeforeTheCut) {
    const Fixture::Built built = Fixture::Build(Sample());
    const std::int64_t records = 24;
    const std::int64_t names = built.NameTableOffset;
    // Records 0..i-1 read, and record i's data offset too, with no names yet.
    auto partRecord = [&](std::size_t i) {
        // Partial zeroes record i and those after it, then the offset alone is put back: a record
        // is filled field by field, so a cut between its fields leaves the earlier ones set.
        std::vector<TOwnedFileData> files = Partial(built.Index, i);
        for (TOwnedFileData& f : files)
            f.FileName.clear();
        files[i].Offset = built.Index[i].Offset;
        return files;
    };
    auto namesUpTo = [&](std::size_t k) {
        std::vector<TOwnedFileData> files = built.Index;
        for (std::size_t i = k; i < files.size(); ++i)
            files[i].FileName.clear();
        return files;
    };
    // A name is stored as a two-byte length and its UTF-8 bytes. The first two names have 23 and
    // 16 bytes, so afterNames(2) is 25 + 18 = 43 bytes into the table. The size must be taken from
    // the UTF-8 form, not from the QString.
    auto afterNames = [&](std::size_t k) {
        std::int64_t at = names;
        for (std::size_t i = 0; i < k; ++i)
            at += 2 + built.Index[i].FileName.toUtf8().size();
        return at;
    };
    struct Cut {
        const char* Label;
        std::int64_t Length;
        std::vector<TOwnedFileData> Survivors;
    };
    // The cuts go through the file in order. The count ends at byte 16, so a cut at 14 leaves no
    // entries, while one at 20 already leaves four zeroed ones. Within a record the data offset
    // ends at byte 24. A name cut anywhere is dropped whole, never kept in part.
    const Cut cuts[] = {
        {"empty file", 0, {}},
        {"inside the magic", 3, {}},
        {"before the version", 4, {}},
        {"inside the type tag", 10, {}},
        {"before the count", 12, {}},
        {"inside the count", 14, {}},
        {"inside the name table offset", 20, Partial(built.Index, 0)},
        {"before the first record", records, Partial(built.Index, 0)},
        {"inside the skipped values", records + 10, Partial(built.Index, 0)},
        {"after the first data offset", records + 24, partRecord(0)},
        {"in the second record's sizes", records + 36 + 26, partRecord(1)},
        {"after all records", built.RecordsEnd, namesUpTo(0)},
        {"before the first name", names, namesUpTo(0)},
        {"inside the first name", names + 5, namesUpTo(0)},
        {"after two names", afterNames(2), namesUpTo(2)},
        {"inside the last name's length", afterNames(3) + 1, namesUpTo(3)},
        {"one byte short", built.Bytes.size() - 1, namesUpTo(3)},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.Label);
        const LoadedIndex loaded = LoadBytes(built.Bytes.left(cut.Length));
        EXPECT_EQ(loaded.Error, Messages::StreamReadError);
        EXPECT_EQ(Owned(loaded.Files), cut.Survivors);
    }
}

TEST(IndexReader, NameTableBeyondTheEndKeepsEveryRecordWithEmptyNames) {
    Fixture::Archive archive = Sample();
    // About a trillion bytes in, far beyond this small file. The records come before the names and
    // do not depend on them, so they must all survive.
    archive.NameTableOffset = 1LL << 40;
    const Fixture::Built built = Fixture::Build(archive);
    const LoadedIndex loaded = LoadBytes(built.Bytes);
    EXPECT_EQ(loaded.Error, Messages::StreamReadError);
    ASSERT_EQ(loaded.Files.Count(), built.Index.size());
    for (std::size_t i = 0; i < built.Index.size(); ++i) {
        EXPECT_EQ(loaded.Files.Name(loaded.Files[i]), u"");
        EXPECT_EQ(loaded.Files[i].Offset, built.Index[i].Offset);
        EXPECT_EQ(loaded.Files[i].OriginalSize, built.Index[i].OriginalSize);
    }
}

TEST(IndexReader, NameTableOffsetsOutsideTheFileLoadTheRecordsThenFailAsAShortRead) {
    const Fixture::Built built = Fixture::Build(Sample());
    std::vector<TOwnedFileData> recordsOnly = built.Index;
    for (TOwnedFileData& entry : recordsOnly)
        entry.FileName.clear();
    // Negative offsets and those at the top of the range stand for sums that could overflow: max -
    // 1 plus the two bytes of a name's length no longer fits in 64 signed bits. All of them must
    // end as an ordinary short read.
    for (const std::int64_t offset :
         {std::numeric_limits<std::int64_t>::min(), std::int64_t{-2}, std::int64_t{-1},
          std::numeric_limits<std::int64_t>::max() - 1, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(offset);
        Fixture::Archive archive = Sample();
        archive.NameTableOffset = offset;
        const LoadedIndex loaded = LoadBytes(Fixture::Build(archive).Bytes);
        EXPECT_EQ(loaded.Error, Messages::StreamReadError);
        EXPECT_EQ(Owned(loaded.Files), recordsOnly);
    }
}

TEST(IndexReader, FilesThatCannotBeOpenedNameTheFullPathAndTheCause) {
    TempFolder folder;
    const QString missing = folder.Path("missing.btdx");
    EXPECT_EQ(LoadIndex(missing).Error, Messages::CannotOpen(missing.toStdString(), "No such file or directory"));
    // On Linux a directory can be opened for reading and fails only when it is read, yet the
    // message has to be the one for a file that cannot be opened.
    EXPECT_EQ(LoadIndex(folder.Root()).Error, Messages::CannotOpen(folder.Root().toStdString(), "Is a directory"));

    // A relative path is reported in full.
    const QString previous = QDir::currentPath();
    // The working directory belongs to the whole process, so it is put back straight after the
    // load, before a failing check or a later test could see the changed one.
    QDir::setCurrent(folder.Root());
    const LoadedIndex relative = LoadIndex("missing.btdx");
    QDir::setCurrent(previous);
    EXPECT_EQ(relative.Error, Messages::CannotOpen(missing.toStdString(), "No such file or directory"));
    EXPECT_TRUE(relative.Files.IsEmpty());
}

TEST(IndexReader, OpenMessageKeepsItsExactForm) {
    // The texts are compared byte for byte, including the space that ends the first message and
    // the quotation marks that only the second puts around its path.
    EXPECT_EQ(Messages::CannotOpen("/a/b.btdx", "Permission denied"),
              "ファイル /a/b.btdx は開けません。 Permission denied ");
    EXPECT_EQ(Messages::CannotCreate("/a/b.txt", "Read-only file system"),
              "ファイル \"/a/b.txt\" を作成できません。Read-only file system");
}

} // namespace
