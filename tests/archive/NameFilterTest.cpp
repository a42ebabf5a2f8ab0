#include "NameFilter.h"
#include "ArchiveWriter.h"
#include "AsciiSearch.h"
#include "IndexReader.h"
#include "QtPrinters.h"
#include "TempFiles.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string_view>

namespace {

// Entries whose names lie apart: stored last to first, so that each name is a run of its own.
TFileDataArray Entries(std::initializer_list<const char16_t*> names) {
    TFileDataArray files;
    files.resize(names.size());
    for (std::size_t i = names.size(); i-- > 0;) {
        const QByteArray bytes = QString::fromUtf16(names.begin()[i]).toUtf8();
        files[i].FileName = files.Names().Append(bytes.constData(), static_cast<std::uint16_t>(bytes.size()));
    }
    return files;
}

QString NameOf(const TFileDataArray& files, const TFileData& entry) {
    return files.Name(entry).toString();
}

// The names of a view, in its order, each checked to refer into files.
QStringList Names(const TFileDataArray& files, const TFilterList& view) {
    QStringList names;
    for (const PFileData entry : view) {
        EXPECT_LT(entry, files.size());
        if (entry < files.size())
            names << NameOf(files, files[entry]);
    }
    return names;
}

// count names of up to longest characters of alphabet; one in oneIn holds one of foreign (UTF-8)
// somewhere.
std::vector<QByteArray> RandomNames(std::mt19937& random, int count, std::string_view alphabet, int longest,
                                    std::initializer_list<const char*> foreign, unsigned oneIn) {
    std::vector<QByteArray> names;
    for (int i = 0; i < count; ++i) {
        QByteArray name;
        for (int n = static_cast<int>(random() % static_cast<unsigned>(longest + 1)); n > 0; --n)
            name += alphabet[random() % alphabet.size()];
        if (!name.isEmpty() && random() % oneIn == 0) {
            const auto at = static_cast<qsizetype>(random() % name.size());
            name.insert(at, foreign.size() > 1 ? foreign.begin()[random() % foreign.size()] : *foreign.begin());
        }
        names.push_back(name);
    }
    return names;
}

// Whether the scan takes the names of files as one run, as the index reader lays them out.
bool OneRun(const TFileDataArray& files) {
    TFilterList view(files.size());
    PFileData* out = view.data();
    return TAsciiSearch(u"x").FindInRun(files.Names(), {files.data(), files.size()}, 0, out,
                                        [](std::size_t) { return false; }) == files.size();
}

// The names whose lowering contains the lowered search text: what every road must give.
QStringList Defined(const TFileDataArray& files, const QString& search, const TCaseFolder& folder) {
    QStringList names;
    for (const TFileData& entry : files)
        if (search.isEmpty() || folder.Lower(NameOf(files, entry)).contains(folder.Lower(search)))
            names << NameOf(files, entry);
    return names;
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
    return Names(files, FilterEntries(files, search, TCaseFolder(locale)));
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
    EXPECT_TRUE(Kept(TFileDataArray(), "", English).isEmpty());
    EXPECT_TRUE(Kept(TFileDataArray(), "a", English).isEmpty());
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
            EXPECT_EQ(Kept(files, search, locale), Defined(files, search, folder));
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
    const TFileDataArray files = ReaderLoaded(
        RandomNames(random, 3000, alphabet, 40, {"\xC3\xA4", "\xC4\xB0", "\xC4\xB1", "\xE2\x84\xAA", "\xFF"}, 8));
    ASSERT_TRUE(OneRun(files)) << "the scan is used";

    int kept = 0;
    for (const QLocale& locale : {English, QLocale(QLocale::German)}) {
        const TCaseFolder caseFolder(locale);
        for (int round = 0; round < 300; ++round) {
            const QString source = NameOf(files, files[random() % files.size()]);
            QString search = source.mid(source.isEmpty() ? 0 : static_cast<qsizetype>(random() % source.size()),
                                        1 + static_cast<qsizetype>(random() % 5));
            if (search.isEmpty() || random() % 4 == 0)
                search = QString(QChar(alphabet[random() % (sizeof alphabet - 1)])) + "B";
            if (random() % 2)
                search = search.toUpper();
            const QStringList expected = Defined(files, search, caseFolder);
            const QStringList actual = Kept(files, search, locale);
            kept += static_cast<int>(actual.size());
            ASSERT_EQ(actual, expected) << search.toStdString();
        }
    }
    EXPECT_GT(kept, 10000); // the table exercises matches, not only misses
}

// Names lie in their block one right after the other, so a search text could match across the end
// of one name into the next; names may hold zero units, and so may search texts.
TEST(NameFilter, MatchesLieInsideOneNameWhateverItHolds) {
    const TFileDataArray files = ReaderLoaded({"folder\\xa", "b-file", QByteArray("dir\\a\0b.txt", 11), "A",
                                               QByteArray("\0lead", 5), QByteArray("trail\0", 6)});
    ASSERT_TRUE(OneRun(files)) << "the scan is used";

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
        {"across two names", "xab", {}},
        {"one unit across two names", "ab-", {}},
        {"across a name's end into the next's zero", text(u"a\0l", 3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(Kept(files, c.Search, English), c.Expected);
    }
}

} // namespace

namespace {

// Typing on: each text is filtered by narrowing the view of the text before it wherever that is
// allowed, and must give exactly the rows of a filter over every entry and of lowering every name.
TEST(NameFilter, NarrowingGivesTheRowsOfAWholeFilter) {
    const auto files = Entries({u"Models\\Armor.obj", u"ΟΣ.txt", u"ΟΣΑ.txt", u"θέσεις\\οσα", u"dir\\İstanbul",
                                u"DIR\\Izmir", u"dır\\ılık", u"sound\\ARMORY.wav", u"", u"Straße", u"STRASSE"});
    struct Case {
        const char* Label;
        const QLocale& Locale;
        QStringList Typed; // each text replaces the one before
    };
    const QLocale greek(QLocale::Greek);
    const Case cases[] = {
        {"letters added", English, {"a", "ar", "arm", "armo", "armor", "armory"}},
        {"added before and after", English, {"rm", "arm", "armo", "s\\armo"}},
        {"letters taken away and added again", English, {"armo", "arm", "ar", "arx", "ar", "arm"}},
        {"a text that matches nothing, then more", English, {"q", "qq", "q"}},
        {"case changes nothing", English, {"ARM", "ArMoR", "armory"}},
        // A final sigma: "ΟΣ" lowers to "ος", "ΟΣΑ" to "οσα", which does not contain it.
        {"greek sigma", greek, {"Ο", "ΟΣ", "ΟΣΑ", "ΟΣ"}},
        {"turkish dotted and dotless", Turkish, {"I", "DIR", "DIR\\I", "d", "dı", "dır"}},
        {"sharp s", QLocale(QLocale::German), {"s", "ss", "ß", "straß", "STRASS"}},
        {"from nothing", English, {"", "a", "", "ar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TCaseFolder folder(c.Locale);
        TFilterList view;
        std::optional<QString> viewText;
        for (const QString& text : c.Typed) {
            SCOPED_TRACE(text.toStdString());
            if (viewText && CanNarrow(text, *viewText, folder))
                NarrowEntries(files, text, folder, view);
            else
                view = FilterEntries(files, text, folder);
            viewText = text;
            EXPECT_EQ(Names(files, view), Names(files, FilterEntries(files, text, folder)));
            EXPECT_EQ(Names(files, view), Defined(files, text, folder));
        }
    }
    // The case is the one meant: the locale lowers a final sigma, so "ΟΣΑ" may not narrow "ΟΣ".
    const TCaseFolder greekFolder(greek);
    EXPECT_EQ(greekFolder.Lower("ΟΣ"), QStringView(u"ος"));
    EXPECT_FALSE(CanNarrow("ΟΣΑ", "ΟΣ", greekFolder));
    EXPECT_TRUE(CanNarrow("ΟΣ", "Ο", greekFolder));
}

// Narrowing over the reader's own layout: views with runs of consecutive entries, over names that
// lie back to back, against the plain definition.
TEST(NameFilter, NarrowingAgreesWithLoweringEveryNameOnWhatTheReaderLoads) {
    std::mt19937 random(99);
    const char alphabet[] = "aAbBrRmM\\._";
    const TFileDataArray files = ReaderLoaded(RandomNames(random, 2000, alphabet, 23, {"\xC3\xA4"}, 10));
    const TCaseFolder folder(English);
    const auto RandomLetter = [&] { return QChar(alphabet[random() % (sizeof alphabet - 1)]); };
    for (int round = 0; round < 200; ++round) {
        QString text = RandomLetter();
        TFilterList view = FilterEntries(files, text, folder);
        for (int grow = 0; grow < 4; ++grow) {
            const QString added = RandomLetter();
            text = random() % 2 ? text + added : added + text;
            NarrowEntries(files, text, folder, view);
            ASSERT_EQ(Names(files, view), Defined(files, text, folder)) << text.toStdString();
        }
    }
}

} // namespace
