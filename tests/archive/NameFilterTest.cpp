#include "AsciiSearch.h"
#include "NameFilter.h"
#include "QtPrinters.h"

#include <QLocale>
#include <random>
#include <gtest/gtest.h>

namespace {

TFileDataArray Entries(std::initializer_list<const char16_t*> names) {
    TFileDataArray files;
    for (const char16_t* name : names)
        files.push_back({QString::fromUtf16(name), 0, 0, 0});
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
    const auto files = Entries({u"Models\\Armor.obj", u"", u"textures\\armor  plate.png", u"sound\\ARMORY.wav",
                                u"scripts\\main.lua"});
    struct Case {
        const char* Label;
        QString Search;
        QStringList Expected;
    };
    const Case cases[] = {
        {"empty text keeps everything", "",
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
    const auto files = Entries({u"Äpfel\\ÖL.txt", u"ΣΟΦΙΑ.txt", u"plain.txt", u"dir\\İstanbul", u"DIR\\Izmir",
                                u"dır\\ılık"});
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

// The vector scan against the plain definition, over names of every length around its 8-unit
// steps, with matches at the edges and non-ASCII units before, inside and after them.
TEST(AsciiSearch, AgreesWithLoweringAndSearchingEverywhere) {
    std::mt19937 random(1234);
    const char16_t alphabet[] = u"aAbBzZ\\/._ -@[`{09";
    const char16_t foreign[] = {0x00E4, 0x0130, 0x0131, 0x212A, 0xFFFD, 0x0080};
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::uniform_int_distribution<int> length(0, 40);
        std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(alphabet)) - 2);
        QString name;
        for (int i = length(random); i > 0; --i)
            name += QChar(alphabet[pick(random)]);
        if (!name.isEmpty() && random() % 8 == 0)
            name[static_cast<qsizetype>(random() % name.size())] = QChar(foreign[random() % std::size(foreign)]);
        QString needle = name.mid(name.isEmpty() ? 0 : static_cast<qsizetype>(random() % name.size()),
                                  1 + static_cast<qsizetype>(random() % 5))
                             .toLower();
        if (needle.isEmpty() || random() % 4 == 0)
            needle = QString(QChar(alphabet[pick(random)])).toLower() + "b";
        bool ascii = true;
        for (QChar c : name)
            ascii = ascii && c.unicode() < 0x80;
        QString lowered = name;
        for (QChar& c : lowered)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() | 0x20);
        const TAsciiMatch expected = !ascii                   ? TAsciiMatch::NotAscii
                                     : lowered.contains(needle) ? TAsciiMatch::Found
                                                                : TAsciiMatch::NotFound;
        found += expected == TAsciiMatch::Found;
        ASSERT_EQ(TAsciiSearch(needle).Find(name), expected) << name.toStdString() << " / " << needle.toStdString();
    }
    EXPECT_GT(found, 5000); // the table exercises matches, not only misses
}

} // namespace
