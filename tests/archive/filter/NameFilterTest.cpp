#include "ArchiveWriter.h"
#include "IndexReader.h"
#include "QtPrinters.h"
#include "ReferenceFilter.h"
#include "TNameFilter.h"
#include "TempFiles.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray Utf8(const char16_t* name) {
    return QString::fromUtf16(name).toUtf8();
}

void Append(TFileDataArray& files, std::size_t entry, const QByteArray& name) {
    files.NameRef(entry) = files.Names().Append(name.constData(), static_cast<std::uint16_t>(name.size()));
}

// Entries whose names lie apart: stored last to first, so that no name follows the one before it.
// Classified by units, where given, as the main window classifies what it reads.
TFileDataArray Entries(std::initializer_list<const char16_t*> names,
                       std::shared_ptr<const TNameClassifier> classifier = {}) {
    TFileDataArray files(std::move(classifier));
    files.Resize(names.size());
    for (std::size_t i = names.size(); i-- > 0;)
        Append(files, i, Utf8(names.begin()[i]));
    return files;
}

QString NameOf(const TFileDataArray& files, const TFileData& entry) {
    return files.Name(entry).toString();
}

// The names of a view, in its order, each checked to refer into files.
QStringList Names(const TFileDataArray& files, const TFilterList& view) {
    QStringList names;
    for (const PFileData entry : view) {
        EXPECT_LT(entry, files.Count());
        if (entry < files.Count())
            names << NameOf(files, files[entry]);
    }
    return names;
}

// The names whose lowering contains the lowered search text: what every road must give.
QStringList Defined(const TFileDataArray& files, const QString& search, const TCaseFolding& folding) {
    return Names(files, ReferenceView(files, search, folding));
}

// Entries as the index reader leaves them for the main window: their names back to back in the store's
// text, classified by the folding's lowering.
TFileDataArray ReaderLoaded(const std::vector<QByteArray>& names, const TCaseFolding& folding) {
    Fixture::Archive archive;
    for (const QByteArray& name : names)
        archive.Entries.push_back({name, {}});
    TempFolder temp;
    Fixture::WriteFile(temp.Path("names.btdx"), Fixture::Build(archive).Bytes);
    TFileDataArray files(folding.Table());
    ReadArchiveIndex(temp.Path("names.btdx"), files, ~0ull);
    return files;
}

// The view a new filter makes: from every entry.
TFilterList View(const TFileDataArray& files, const QString& search, const TCaseFolding& folding) {
    TFilterList view;
    TNameFilter(folding).Apply(files, search, view);
    return view;
}

QStringList Kept(const TFileDataArray& files, const QString& search, const TCaseFolding& folding) {
    return Names(files, View(files, search, folding));
}

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Turkish(QLocale::Turkish, QLocale::Turkey);
const QLocale Lithuanian(QLocale::Lithuanian, QLocale::Lithuania);
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale Greek(QLocale::Greek, QLocale::Greece);

TEST(NameFilter, SelectsNamesContainingTheTextRegardlessOfCaseInArchiveOrder) {
    const TCaseFolding folding(English);
    const auto names = {u"Models\\Armor.obj", u"", u"textures\\armor  plate.png", u"sound\\ARMORY.wav",
                        u"scripts\\main.lua"};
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
    // Names classified by the folding's lowering take the scan; names classified by none, the locale.
    for (const bool classified : {true, false}) {
        const TFileDataArray files = Entries(names, classified ? folding.Table() : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Label) + (classified ? " (scanned)" : " (by the locale)"));
            EXPECT_EQ(Kept(files, c.Search, folding), c.Expected);
        }
    }
}

TEST(NameFilter, NothingLoadedGivesAnEmptyView) {
    const TCaseFolding folding(English);
    EXPECT_TRUE(Kept(TFileDataArray(folding.Table()), "", folding).isEmpty());
    EXPECT_TRUE(Kept(TFileDataArray(folding.Table()), "a", folding).isEmpty());
}

TEST(NameFilter, FoldsNonAsciiTextWithTheLocale) {
    const auto names = {u"Äpfel\\ÖL.txt", u"ΣΟΦΙΑ.txt", u"plain.txt",      u"dir\\İstanbul",
                        u"DIR\\Izmir",    u"dır\\ılık", u"ＡＲＭＯＲ.txt", u"\u212Aelvin"};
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
        {"fullwidth", English, "ａｒｍ", {"ＡＲＭＯＲ.txt"}},
        {"kelvin sign", English, "KEL", {"\u212Aelvin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TCaseFolding folding(c.Locale);
        EXPECT_EQ(Kept(Entries(names, folding.Table()), c.Search, folding), c.Expected);
    }
}

// The scan must keep exactly the rows that lowering every name with the locale keeps, over the
// characters whose lowering is special somewhere.
TEST(NameFilter, ScanAgreesWithTheLocaleOnCharactersLoweredSpecially) {
    const auto names = {u"ABC",     u"abc",        u"xIx",        u"xıx",    u"xİx",    u"xi\u0307x", u"xI\u0307x",
                        u"Straße",  u"STRASSE",    u"STRAẞE",     u"K",      u"\u212A", u"ǅ",         u"ﬁle",
                        u"FILE",    u"",           u"a b",        u"ΟΣ",     u"ΟΣΑ",    u"ος",        u"Ì",
                        u"J\u0300", u"\U00010400", u"\U00010428", u"\uFFFD", u"ＡＢ"};
    const QString searches[] = {"a",       "B",      "I",  "i",  "ı", "İ",   "ss",     "ß",   "k",
                                "\u212A",  "ǆ",      "fi", "FI", " ", "xix", "ΟΣ",     "ος",  "σ",
                                "i\u0307", "\u0307", "ì",  "j",  "𐐨", "𐐀",   "\uFFFD", "ａｂ"};
    for (const QLocale& locale : {English, Turkish, Lithuanian, German, Greek, QLocale(QLocale::Azerbaijani),
                                  QLocale(QLocale::Japanese), QLocale::c()}) {
        const TCaseFolding folding(locale);
        const TFileDataArray files = Entries(names, folding.Table());
        for (const QString& search : searches) {
            SCOPED_TRACE((locale.name() + " / " + search).toStdString());
            EXPECT_EQ(Kept(files, search, folding), Defined(files, search, folding));
        }
    }
}

// Names lie in their block one right after the other, so a search text could match across the end
// of one name into the next; names may hold zero units, and so may search texts.
TEST(NameFilter, MatchesLieInsideOneNameWhateverItHolds) {
    const TCaseFolding folding(English);
    const TFileDataArray files = ReaderLoaded({"folder\\xa", "b-file", QByteArray("dir\\a\0b.txt", 11), "A",
                                               QByteArray("\0lead", 5), QByteArray("trail\0", 6)},
                                              folding);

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
        EXPECT_EQ(Kept(files, c.Search, folding), c.Expected);
    }
}

// Names in two blocks of the store: the scan may not read from one block into the other, whether
// the first is small (the expected size of the names) or full, where the next block's positions
// begin just after its last name's.
TEST(NameFilter, NamesInTwoBlocksAreEachSearchedInTheirOwn) {
    const TCaseFolding folding(English);
    struct Case {
        const char* Label;
        std::size_t Expected; // units of text expected; 0 for none
        std::size_t Count;
        int Length;
    };
    const Case cases[] = {
        {"a small first block", 8, 12 + 300, 2}, // 8 units and a little slack: 12 names
        {"a full first block", 0, ((std::size_t{1} << 24) - 64) / 60 + 300, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TFileDataArray files(folding.Table());
        files.Names().Expect(c.Expected);
        files.Resize(c.Count);
        for (std::size_t i = 0; i < files.Count(); ++i)
            Append(files, i, QByteArray(c.Length, i + 300 < c.Count ? 'x' : 'y'));
        ASSERT_NE(files[0].FileName.Start >> 24, files[c.Count - 300].FileName.Start >> 24);
        ASSERT_EQ(files[c.Count - 301].FileName.Start >> 24, files[0].FileName.Start >> 24);
        const TFilterList view = View(files, "YY", folding);
        ASSERT_EQ(view.size(), 300u);
        EXPECT_EQ(view.front(), c.Count - 300);
        EXPECT_EQ(View(files, "xy", folding).size(), 0u);
        EXPECT_EQ(View(files, "X", folding).size(), c.Count - 300);
    }
}

// Typing on: one filter takes text after text, narrowing the view of the text before wherever that
// is allowed, however small the view (so that small fixtures narrow too), and must give exactly the
// rows of a filter over every entry and of lowering every name.
TEST(NameFilter, NarrowingGivesTheRowsOfAWholeFilter) {
    const auto names = {
        u"Models\\Armor.obj", u"ΟΣ.txt", u"ΟΣΑ.txt", u"θέσεις\\οσα", u"dir\\İstanbul", u"DIR\\Izmir", u"dır\\ılık",
        u"sound\\ARMORY.wav", u"",       u"Straße",  u"STRASSE"};
    struct Case {
        const char* Label;
        const QLocale& Locale;
        QStringList Typed; // each text replaces the one before
    };
    const Case cases[] = {
        {"letters added", English, {"a", "ar", "arm", "armo", "armor", "armory"}},
        {"added before and after", English, {"rm", "arm", "armo", "s\\armo"}},
        {"letters taken away and added again", English, {"armo", "arm", "ar", "arx", "ar", "arm"}},
        {"a text that matches nothing, then more", English, {"q", "qq", "q"}},
        {"case changes nothing", English, {"ARM", "ArMoR", "armory"}},
        // A final sigma: "ΟΣ" lowers to "ος", "ΟΣΑ" to "οσα", which does not contain it.
        {"greek sigma", Greek, {"Ο", "ΟΣ", "ΟΣΑ", "ΟΣ"}},
        {"turkish dotted and dotless", Turkish, {"I", "DIR", "DIR\\I", "d", "dı", "dır"}},
        {"sharp s", German, {"s", "ss", "ß", "straß", "STRASS"}},
        {"from nothing", English, {"", "a", "", "ar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TCaseFolding folding(c.Locale);
        for (const bool classified : {true, false}) {
            SCOPED_TRACE(classified ? "scanned" : "by the locale");
            const TFileDataArray files = Entries(names, classified ? folding.Table() : nullptr);
            TNameFilter filter(folding, {.DenseShare = 0});
            TFilterList view;
            for (const QString& text : c.Typed) {
                SCOPED_TRACE(text.toStdString());
                filter.Apply(files, text, view);
                EXPECT_EQ(Names(files, view), Names(files, View(files, text, folding)));
                EXPECT_EQ(Names(files, view), Defined(files, text, folding));
            }
        }
    }
    // The case is the one meant: the locale lowers a final sigma, so the view of "ΟΣ" holds names
    // that "ΟΣΑ" does not find and may not be narrowed to it, while "Ο"'s may be narrowed to "ΟΣ".
    const TCaseFolding greekFolding(Greek);
    EXPECT_EQ(greekFolding.Lower("ΟΣ"), QStringView(u"ος"));
    EXPECT_FALSE(greekFolding.Lower("ΟΣΑ").contains(greekFolding.Lower("ΟΣ")));
    EXPECT_TRUE(greekFolding.Lower("ΟΣ").contains(greekFolding.Lower("Ο")));
}

} // namespace
