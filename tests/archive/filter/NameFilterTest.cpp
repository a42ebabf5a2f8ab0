#include "ArchiveWriter.h"
#include "EntriesNamed.h"
#include "IndexReader.h"
#include "QtPrinters.h"
#include "ReferenceFilter.h"
#include "TNameFilter.h"
#include "TempFiles.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <random>
#include <span>

namespace {

QByteArray Utf8(const char16_t* name) {
    return QString::fromUtf16(name).toUtf8();
}

// Entries whose names lie apart: stored last to first, so that no name follows the one before it.
TFileDataArray Entries(std::initializer_list<const char16_t*> names) {
    std::vector<QByteArray> bytes;
    for (const char16_t* name : names)
        bytes.push_back(Utf8(name));
    return EntriesNamed(bytes, TNameOrder::LastFirst);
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

// The names whose folding contains the folded search text: what every way must give.
QStringList Defined(const TFileDataArray& files, const QString& search, const TCaseFolding& folding) {
    return Names(files, ReferenceView(files, search, folding));
}

// Entries as the index reader leaves them for the main window: their names back to back in the store's
// text.
TFileDataArray ReaderLoaded(const std::vector<QByteArray>& names) {
    Fixture::Archive archive;
    for (const QByteArray& name : names)
        archive.Entries.push_back({name, {}});
    TempFolder temp;
    Fixture::WriteFile(temp.Path("names.btdx"), Fixture::Build(archive).Bytes);
    TFileDataArray files;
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

// A search under one locale, and the names it keeps, in order.
struct TLocaleSearch {
    const char* Label;
    const QLocale& Locale;
    QString Search;
    QStringList Expected;
};

// Each search keeps what it says, through the filter and through the reference alike.
void ExpectKept(const TFileDataArray& files, std::span<const TLocaleSearch> searches) {
    for (const TLocaleSearch& search : searches) {
        SCOPED_TRACE(search.Label);
        const TCaseFolding folding(search.Locale);
        EXPECT_EQ(Kept(files, search.Search, folding), search.Expected);
        EXPECT_EQ(Defined(files, search.Search, folding), search.Expected);
    }
}

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Turkish(QLocale::Turkish, QLocale::Turkey);
const QLocale Lithuanian(QLocale::Lithuanian, QLocale::Lithuania);
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale Greek(QLocale::Greek, QLocale::Greece);
const QLocale Azeri(QLocale::Azerbaijani, QLocale::Azerbaijan);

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
    const TFileDataArray files = Entries(names);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(Kept(files, c.Search, folding), c.Expected);
    }
}

TEST(NameFilter, NothingLoadedGivesAnEmptyView) {
    const TCaseFolding folding(English);
    EXPECT_TRUE(Kept(TFileDataArray(), "", folding).isEmpty());
    EXPECT_TRUE(Kept(TFileDataArray(), "a", folding).isEmpty());
}

TEST(NameFilter, FoldsNonAsciiTextWithTheLocale) {
    const auto names = {u"Äpfel\\ÖL.txt", u"ΣΟΦΙΑ.txt", u"plain.txt",      u"dir\\İstanbul",
                        u"DIR\\Izmir",    u"dır\\ılık", u"ＡＲＭＯＲ.txt", u"\u212Aelvin"};
    const TLocaleSearch searches[] = {
        {"umlauts", English, "äPFEL\\öl", {"Äpfel\\ÖL.txt"}},
        {"greek", English, "σοφια", {"ΣΟΦΙΑ.txt"}},
        {"english I", English, "DIR", {"dir\\İstanbul", "DIR\\Izmir"}},
        {"english i", English, "dir\\i", {"dir\\İstanbul", "DIR\\Izmir"}}, // İ folds to i alone
        // Under Turkish rules I lowers to dotless ı and İ to dotted i.
        {"turkish I", Turkish, "DIR", {"DIR\\Izmir", "dır\\ılık"}},
        {"turkish dotless", Turkish, "ılık", {"dır\\ılık"}},
        {"turkish İ", Turkish, "İSTANBUL", {"dir\\İstanbul"}},
        {"turkish plain ascii", Turkish, "plain", {"plain.txt"}},
        {"fullwidth", English, "ａｒｍ", {"ＡＲＭＯＲ.txt"}},
        {"kelvin sign", English, "KEL", {"\u212Aelvin"}},
    };
    ExpectKept(Entries(names), searches);
}

// The scan must keep exactly the rows that folding every name keeps, over the characters whose
// lowering is special somewhere.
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
        const TFileDataArray files = Entries(names);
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
                                               QByteArray("\0lead", 5), QByteArray("trail\0", 6)});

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

// The block of the store that the name of the entry numbered entry lies in.
std::size_t BlockOf(const TFileDataArray& files, std::size_t entry) {
    const char16_t* const units = files.Names().Units(files.NameRef(entry));
    for (std::size_t block = 0; block < files.Names().BlockCount(); ++block) {
        const std::u16string_view text = files.Names().BlockText(block);
        if (units >= text.data() && units < text.data() + text.size())
            return block;
    }
    return SIZE_MAX;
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
        {"a full first block", 0, TNameStore::BlockUnits / 60 + 300, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TFileDataArray files;
        files.Names().Expect(c.Expected);
        files.Resize(c.Count);
        for (std::size_t i = 0; i < files.Count(); ++i) {
            const QByteArray name(c.Length, i + 300 < c.Count ? 'x' : 'y');
            files.NameRef(i) = files.Names().Append(name.constData(), static_cast<std::uint16_t>(name.size()));
        }
        ASSERT_EQ(files.Names().BlockCount(), 2u);
        ASSERT_EQ(BlockOf(files, 0), 0u);
        ASSERT_EQ(BlockOf(files, c.Count - 301), 0u);
        ASSERT_EQ(BlockOf(files, c.Count - 300), 1u);
        const TFilterList view = View(files, "YY", folding);
        ASSERT_EQ(view.size(), 300u);
        EXPECT_EQ(view.front(), c.Count - 300);
        EXPECT_EQ(View(files, "xy", folding).size(), 0u);
        EXPECT_EQ(View(files, "X", folding).size(), c.Count - 300);
    }
}

// Typing on: one filter takes text after text, narrowing the view of the text before wherever that
// is allowed, however small the view (so that small fixtures narrow too), and must give exactly the
// rows of a filter over every entry and of folding every name.
TEST(NameFilter, NarrowingGivesTheRowsOfAFilterOfEveryEntry) {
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
        {"greek sigma", Greek, {"Ο", "ΟΣ", "ΟΣΑ", "ΟΣ", "ος", "οσα"}},
        {"turkish dotted and dotless", Turkish, {"I", "DIR", "DIR\\I", "d", "dı", "dır"}},
        {"sharp s", German, {"s", "ss", "ß", "straß", "STRASS"}},
        {"from nothing", English, {"", "a", "", "ar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TCaseFolding folding(c.Locale);
        const TFileDataArray files = Entries(names);
        TNameFilter filter(folding, {.NarrowsEveryView = true});
        TFilterList view;
        for (const QString& text : c.Typed) {
            SCOPED_TRACE(text.toStdString());
            filter.Apply(files, text, view);
            EXPECT_EQ(Names(files, view), Names(files, View(files, text, folding)));
            EXPECT_EQ(Names(files, view), Defined(files, text, folding));
        }
    }
}

// A word typed as it shows finds every name that shows it: a capital sigma is the same letter at a
// word's end as inside a name, and a final sigma is a sigma.
TEST(NameFilter, AWordTypedAsItShowsFindsEveryNameThatShowsIt) {
    const auto names = {u"ΧΑΡΤΗΣ\\ΟΔΟΣ.txt", u"ΟΔΟΣ ΠΑΝΟΣ.png", u"ΟΣΤΑ\\ΚΡΑΝΙΟ.nif", u"οδος.txt", u"ΤΕΛΟΣ"};
    struct Case {
        QString Search;
        QStringList Expected;
    };
    const Case cases[] = {
        {"ΟΔΟΣ", {"ΧΑΡΤΗΣ\\ΟΔΟΣ.txt", "ΟΔΟΣ ΠΑΝΟΣ.png", "οδος.txt"}},
        {"οδος", {"ΧΑΡΤΗΣ\\ΟΔΟΣ.txt", "ΟΔΟΣ ΠΑΝΟΣ.png", "οδος.txt"}},
        {"ΟΣ", {"ΧΑΡΤΗΣ\\ΟΔΟΣ.txt", "ΟΔΟΣ ΠΑΝΟΣ.png", "ΟΣΤΑ\\ΚΡΑΝΙΟ.nif", "οδος.txt", "ΤΕΛΟΣ"}},
        {"ΟΔΟΣ.TXT", {"ΧΑΡΤΗΣ\\ΟΔΟΣ.txt", "οδος.txt"}},
        {"ς", {"ΧΑΡΤΗΣ\\ΟΔΟΣ.txt", "ΟΔΟΣ ΠΑΝΟΣ.png", "ΟΣΤΑ\\ΚΡΑΝΙΟ.nif", "οδος.txt", "ΤΕΛΟΣ"}},
        {"ΟΣ\\", {}},
        {"Σ\\", {"ΧΑΡΤΗΣ\\ΟΔΟΣ.txt"}},
    };
    for (const QLocale& locale : {Greek, English, QLocale::c()}) {
        const TCaseFolding folding(locale);
        const TFileDataArray files = Entries(names);
        for (const Case& c : cases) {
            SCOPED_TRACE((locale.name() + " / " + c.Search).toStdString());
            EXPECT_EQ(Kept(files, c.Search, folding), c.Expected);
            EXPECT_EQ(Defined(files, c.Search, folding), c.Expected);
        }
    }
}

// Each locale's own letters: dotted and dotless I where Turkish and Azeri rules have them, İ
// elsewhere, Lithuanian I before an accent, a surrogate pair (compared as it is), a combining dot
// (a unit of its own).
TEST(NameFilter, EachLocalesLettersFoldUnitByUnit) {
    const auto names = {u"Icons\\Item.dds",          u"ılık\\ıIı", u"İzmir",       u"i\u0307zmir", u"I\u0300ra",
                        u"\U00010400\U00010428.png", u"x\u0307y",  u"ΣΟΦΙΑ\\σοφία"};
    const TLocaleSearch searches[] = {
        {"I, English", English, "icon", {"Icons\\Item.dds"}},
        {"I, C", QLocale::c(), "ICON", {"Icons\\Item.dds"}},
        {"I, Turkish: dotless", Turkish, "ıcon", {"Icons\\Item.dds"}},
        {"I, Turkish: not i", Turkish, "icon", {}},
        {"I, Azeri: dotless", Azeri, "ICON", {"Icons\\Item.dds"}},
        {"dotless small and capital, Turkish", Turkish, "ııı", {"ılık\\ıIı"}},
        {"dotless, English: I is not ı", English, "ııı", {}},
        {"İ, Turkish", Turkish, "İZMİR", {"İzmir"}},
        {"İ, English: i alone", English, "izmir", {"İzmir"}},
        {"İ, Lithuanian: i alone", Lithuanian, "İz", {"İzmir"}},
        {"a combining dot is its own unit", English, "\u0307", {"i\u0307zmir", "x\u0307y"}},
        {"I before a grave, Lithuanian", Lithuanian, "i\u0300", {"I\u0300ra"}},
        {"a surrogate pair as it is", English, "\U00010400", {"\U00010400\U00010428.png"}},
        {"a pair is not lowered", English, "\U00010428\U00010428", {}},
        {"final sigma, Greek", Greek, "σοφια", {"ΣΟΦΙΑ\\σοφία"}},
    };
    ExpectKept(Entries(names), searches);
}

} // namespace
