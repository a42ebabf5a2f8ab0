#include "NameFilter.h"
#include "ArchiveWriter.h"
#include "AsciiSearch.h"
#include "IndexReader.h"
#include "QtPrinters.h"
#include "TNameDecoder.h"
#include "TempFiles.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <random>

namespace {

TFileDataArray Entries(std::initializer_list<const char16_t*> names) {
    TFileDataArray files;
    for (const char16_t* name : names)
        files.push_back({QString::fromUtf16(name), 0, 0, 0});
    return files;
}

// Entries as the index reader leaves them: their names back to back in one block of text, where the
// filter scans a run of them at a time.
TFileDataArray ReaderLoaded(const std::vector<QByteArray>& names) {
    Fixture::Archive archive;
    for (const QByteArray& name : names)
        archive.Entries.push_back({name, {}});
    TempFolder folder;
    Fixture::WriteFile(folder.Path("names.btdx"), Fixture::Build(archive).Bytes);
    TFileDataArray files;
    ReadArchiveIndex(folder.Path("names.btdx"), files, ~0ull);
    return files;
}

// The names the filter keeps, in the order it keeps them.
QStringList Kept(const TFileDataArray& files, const QString& search, const QLocale& locale) {
    const TCaseFolder folder(locale);
    QStringList names;
    for (PFileData entry : FilterEntries(files, search, folder)) {
        EXPECT_GE(entry, files.data());
        EXPECT_LT(entry, files.data() + files.size());
        names << entry->FileName;
    }
    return names;
}

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Turkish(QLocale::Turkish, QLocale::Turkey);

TEST(NameFilter, SelectsNamesContainingTheTextRegardlessOfCaseInArchiveOrder) {
    const auto files =
        Entries({u"Models\\Armor.obj", u"", u"textures\\armor  plate.png", u"sound\\ARMORY.wav", u"scripts\\main.lua"});
    struct Case {
        const char* Label;
        QString Search;
        QStringList Expected;
    };
    const Case cases[] = {
        {"empty text keeps everything",
         "",
         {"Models\\Armor.obj", "", "textures\\armor  plate.png", "sound\\ARMORY.wav", "scripts\\main.lua"}},
        {"small letters", "armor", {"Models\\Armor.obj", "textures\\armor  plate.png", "sound\\ARMORY.wav"}},
        {"capitals", "ARMOR", {"Models\\Armor.obj", "textures\\armor  plate.png", "sound\\ARMORY.wav"}},
        {"mixed case", "aRmOrY", {"sound\\ARMORY.wav"}},
        {"separator", "s\\m", {"scripts\\main.lua"}},
        {"one space", " ", {"textures\\armor  plate.png"}},
        {"two spaces", "  ", {"textures\\armor  plate.png"}},
        {"three spaces", "   ", {}},
        {"no wildcards", "*.obj", {}},
        {"longer than every name", "textures\\armor  plate.png and more", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(Kept(files, c.Search, English), c.Expected);
    }
}

TEST(NameFilter, NothingLoadedGivesAnEmptyView) {
    EXPECT_TRUE(Kept({}, "", English).isEmpty());
    EXPECT_TRUE(Kept({}, "a", English).isEmpty());
}

TEST(NameFilter, FoldsNonAsciiTextWithTheLocale) {
    const auto files =
        Entries({u"Äpfel\\ÖL.txt", u"ΣΟΦΙΑ.txt", u"plain.txt", u"dir\\İstanbul", u"DIR\\Izmir", u"dır\\ılık"});
    struct Case {
        const char* Label;
        const QLocale& Locale;
        QString Search;
        QStringList Expected;
    };
    const Case cases[] = {
        {"umlauts", English, "äPFEL\\öl", {"Äpfel\\ÖL.txt"}},
        {"greek", English, "σοφια", {"ΣΟΦΙΑ.txt"}},
        {"english I", English, "DIR", {"dir\\İstanbul", "DIR\\Izmir"}},
        {"english i", English, "dir\\i", {"dir\\İstanbul", "DIR\\Izmir"}}, // İ lowers to i and a combining dot
        // Under Turkish rules I lowers to dotless ı and İ to dotted i.
        {"turkish I", Turkish, "DIR", {"DIR\\Izmir", "dır\\ılık"}},
        {"turkish dotless", Turkish, "ılık", {"dır\\ılık"}},
        {"turkish İ", Turkish, "İSTANBUL", {"dir\\İstanbul"}},
        {"turkish plain ascii", Turkish, "plain", {"plain.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(Kept(files, c.Search, c.Locale), c.Expected);
    }
}

// The ASCII shortcut must keep exactly the rows that lowering every name with the locale keeps.
TEST(NameFilter, AsciiShortcutAgreesWithTheLocaleEverywhere) {
    const auto files = Entries({u"ABC", u"abc", u"xIx", u"xıx", u"xİx", u"x\u0130x", u"Straße", u"STRASSE", u"K",
                                u"\u212A", u"ǅ", u"ﬁle", u"FILE", u"", u"a b"});
    const QString searches[] = {"a", "B", "I", "i", "ı", "İ", "ss", "ß", "k", "\u212A", "ǆ", "fi", "FI", " ", "xix"};
    for (const QLocale& locale : {English, Turkish, QLocale(QLocale::Lithuanian), QLocale(QLocale::German)}) {
        const TCaseFolder folder(locale);
        for (const QString& search : searches) {
            SCOPED_TRACE((locale.name() + " / " + search).toStdString());
            QStringList expected;
            for (const TFileData& entry : files)
                if (search.isEmpty() || folder.Lower(entry.FileName).contains(folder.Lower(search)))
                    expected << entry.FileName;
            EXPECT_EQ(Kept(files, search, locale), expected);
        }
    }
}

TEST(CaseFolder, KnowsWhetherTheLocaleLowersAsciiPlainly) {
    EXPECT_TRUE(TCaseFolder(English).LowersAsciiPlainly());
    EXPECT_TRUE(TCaseFolder(QLocale::c()).LowersAsciiPlainly());
    EXPECT_FALSE(TCaseFolder(Turkish).LowersAsciiPlainly());
    EXPECT_FALSE(TCaseFolder(QLocale(QLocale::Azerbaijani)).LowersAsciiPlainly());
}

} // namespace

namespace {

// The run scan against the plain definition, on names laid out as the index reader lays them:
// lengths around the 8-unit steps, matches at the edges, units outside ASCII before, inside and
// after them, empty names between.
TEST(AsciiSearch, AgreesWithLoweringEveryNameOnWhatTheReaderLoads) {
    std::mt19937 random(1234);
    const char alphabet[] = "aAbBzZ\\/._ -@[`{09";
    const char* const foreign[] = {"\xC3\xA4", "\xC4\xB0", "\xC4\xB1", "\xE2\x84\xAA", "\xFF"};
    std::vector<QByteArray> names;
    for (int i = 0; i < 3000; ++i) {
        QByteArray name;
        for (int n = static_cast<int>(random() % 41); n > 0; --n)
            name += alphabet[random() % (sizeof alphabet - 1)];
        if (!name.isEmpty() && random() % 8 == 0)
            name.insert(static_cast<qsizetype>(random() % name.size()), foreign[random() % std::size(foreign)]);
        names.push_back(name);
    }
    const TFileDataArray files = ReaderLoaded(names);
    if (TNameDecoder::SharesBlocks) {
        ASSERT_EQ(TAsciiSearch::RunLength(files), files.size()); // one run: the scan is used
    }

    int kept = 0;
    for (const QLocale& locale : {English, QLocale(QLocale::German)}) {
        const TCaseFolder caseFolder(locale);
        for (int round = 0; round < 300; ++round) {
            const QString& source = files[random() % files.size()].FileName;
            QString search = source.mid(source.isEmpty() ? 0 : static_cast<qsizetype>(random() % source.size()),
                                        1 + static_cast<qsizetype>(random() % 5));
            if (search.isEmpty() || random() % 4 == 0)
                search = QString(QChar(alphabet[random() % (sizeof alphabet - 1)])) + "B";
            if (random() % 2)
                search = search.toUpper();
            QStringList expected;
            for (const TFileData& entry : files)
                if (caseFolder.Lower(entry.FileName).contains(caseFolder.Lower(search)))
                    expected << entry.FileName;
            const QStringList actual = Kept(files, search, locale);
            kept += static_cast<int>(actual.size());
            ASSERT_EQ(actual, expected) << search.toStdString();
        }
    }
    EXPECT_GT(kept, 10000); // the table exercises matches, not only misses
}

// Names lie in their block each followed by a zero unit, so a search text holding one could match
// across the end of one name into the next; names themselves may hold zero units too.
TEST(NameFilter, ZeroUnitsMatchOnlyInsideOneName) {
    const TFileDataArray files = ReaderLoaded({"folder\\xa", "b-file", QByteArray("dir\\a\0b.txt", 11), "A",
                                               QByteArray("\0lead", 5), QByteArray("trail\0", 6)});
    if (TNameDecoder::SharesBlocks) {
        ASSERT_EQ(TAsciiSearch::RunLength(files), files.size()); // one run: the scan is used
    }

    auto text = [](const char16_t* units, qsizetype size) { return QStringView(units, size).toString(); };
    const QString middle = text(u"dir\\a\0b.txt", 11);
    const QString leading = text(u"\0lead", 5);
    const QString trailing = text(u"trail\0", 6);
    struct Case {
        const char* Label;
        QString Search;
        QStringList Expected;
    };
    const Case cases[] = {
        {"letters around a zero", text(u"a\0b", 3), {middle}},
        {"the same in capitals", text(u"A\0B", 3), {middle}},
        {"a zero alone", text(u"\0", 1), {middle, leading, trailing}},
        {"a letter then a zero", text(u"a\0", 2), {middle}},
        {"a zero then a letter", text(u"\0b", 2), {middle}},
        {"a zero at a name's start", text(u"\0L", 2), {leading}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(Kept(files, c.Search, English), c.Expected);
    }
}

} // namespace
