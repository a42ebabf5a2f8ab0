// The filter under the system's own locale, as the main window makes it: run once under each of several
// locales (see the list in tests/CMakeLists.txt), with LC_ALL set, which is what QLocale::system()
// reads. Random names drawn from the characters whose lowering is special somewhere and from plain
// ASCII, random search texts, filters of every entry and chains of narrowing keystrokes, all against
// folding every whole name.
#include "ArchiveWriter.h"
#include "IndexReader.h"
#include "ReferenceFilter.h"
#include "TNameFilter.h"
#include "TempFiles.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// Characters whose lowering is special in some locale, a few plain ones of several scripts, and
// separators.
const char16_t* const HardCharacters[] = {
    u"I",  u"İ",  u"ı",      u"i",          u"Σ",          u"σ",      u"ς",      u"\u212A", u"k", u"K", u"ẞ", u"ß",
    u"Ａ", u"ａ", u"\uFFFD", u"\U00010400", u"\U00010428", u"\u0307", u"\u0300", u"J",      u"Į", u"Ì", u"Α", u"α",
    u"Ο",  u"ア", u"鎧",     u"\\",         u" ",          u".",      u"ſ",      u"s",      u"µ", u"μ",
};
const char AsciiAlphabet[] = "aAbBiIjJkKsSzZ09\\._ ";

class TRandomText {
public:
    explicit TRandomText(unsigned seed) : FRandom(seed) {}

    unsigned Below(std::size_t bound) { return static_cast<unsigned>(FRandom() % bound); }

    QString Character(bool hard) {
        if (hard)
            return QString::fromUtf16(HardCharacters[Below(std::size(HardCharacters))]);
        return QString(QChar(AsciiAlphabet[Below(sizeof AsciiAlphabet - 1)]));
    }

    // A name of plain ASCII, of hard characters, or of both.
    QString Name() {
        const unsigned kind = Below(3);
        QString name;
        for (unsigned n = Below(30); n > 0; --n)
            name += Character(kind == 1 || (kind == 2 && Below(4) == 0));
        return name;
    }

    // Part of a name, in capitals or not, or a character or two of either kind.
    QString Search(const QStringList& names) {
        const QString& source = names[Below(static_cast<std::size_t>(names.size()))];
        QString search = Below(3) == 0 || source.isEmpty()
                             ? Character(Below(2)) + (Below(2) ? Character(Below(2)) : QString())
                             : source.mid(Below(static_cast<std::size_t>(source.size())), 1 + Below(5));
        return Below(3) == 0 ? search.toUpper() : search;
    }

private:
    std::mt19937 FRandom;
};

TFileDataArray ReaderLoaded(const QStringList& names) {
    Fixture::Archive archive;
    for (const QString& name : names)
        archive.Entries.push_back({name.toUtf8(), {}});
    TempFolder temp;
    Fixture::WriteFile(temp.Path("names.btdx"), Fixture::Build(archive).Bytes);
    TFileDataArray files;
    ReadArchiveIndex(temp.Path("names.btdx"), files, ~0ull);
    return files;
}

TEST(SystemLocaleFilter, AgreesWithFoldingEveryWholeName) {
    const TCaseFolding folding(QLocale::system());
    SCOPED_TRACE(QLocale::system().name().toStdString());
    TRandomText random(20261216);
    QStringList names;
    // Enough text for many windows of the scan, so that names straddle where one would end.
    for (int i = 0; i < 12000; ++i)
        names << random.Name();
    const TFileDataArray files = ReaderLoaded(names);
    ASSERT_EQ(files.Count(), static_cast<std::size_t>(names.size()));

    // Every view that may be narrowed is, however many entries it holds.
    TNameFilter filter(folding, {.NarrowsEveryView = true});
    TFilterList view;
    std::size_t kept = 0;
    for (int round = 0; round < 150; ++round) {
        // A filter of every entry, then keystrokes that add a character at either end or take one away.
        QString text = random.Search(names);
        filter.Forget();
        filter.Apply(files, text, view);
        ASSERT_EQ(view, ReferenceView(files, text, folding)) << text.toStdString();
        kept += view.size();
        for (int keystroke = 0; keystroke < 5; ++keystroke) {
            const QString before = text;
            const unsigned edit = random.Below(4);
            const QString added = random.Character(random.Below(2));
            text = edit == 0 ? added + text : edit == 3 && !text.isEmpty() ? text.chopped(1) : text + added;
            filter.Apply(files, text, view);
            ASSERT_EQ(view, ReferenceView(files, text, folding))
                << before.toStdString() << " -> " << text.toStdString();
        }
    }
    EXPECT_GT(kept, 100000u); // the searches find names, not only miss them
}

} // namespace
