// The filter's scan on every path this processor has, against the reference, folding each whole
// name: names long and short, lying one after the other in the store's text as
// the index reader leaves them, so that they straddle the chunks and windows of the scan.
#include "EntriesNamed.h"
#include "ReferenceFilter.h"
#include "TNameFilter.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Letters that lower simply in the locales below, in several scripts, and in capitals and small
// letters, and classes of many pairs (k, K and the Kelvin sign; ＡＢ fullwidth beside ASCII).
const QString Alphabet = QString::fromUtf16(u"aAbBeEkKsStTxX\u212Aαβγδσςτ"
                                            u"ΑΒΓΔΤアイ鎧ßäÄöÖＡＢａｂ09\\._ ");

QString RandomName(std::mt19937& random) {
    std::uniform_int_distribution<int> letter(0, static_cast<int>(Alphabet.size()) - 1);
    // Most names short; some a little over 64 units or twice that, where the candidate bits a name may
    // start at no longer fit one 64-bit word; a few far longer.
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    const int length = kind == 0   ? std::uniform_int_distribution<int>(200, 3000)(random)
                       : kind <= 2 ? std::uniform_int_distribution<int>(61, 200)(random)
                                   : std::uniform_int_distribution<int>(0, 60)(random);
    QString name;
    for (int i = 0; i < length; ++i)
        name += Alphabet[letter(random)];
    return name;
}

// A part of a name, in capitals or as it is, or letters drawn at random.
QString RandomSearch(std::mt19937& random, const QStringList& names) {
    const QString& source = names[std::uniform_int_distribution<qsizetype>(0, names.size() - 1)(random)];
    const qsizetype length = std::uniform_int_distribution<qsizetype>(1, 12)(random);
    QString search;
    if (source.size() <= length || random() % 4 == 0) {
        for (qsizetype i = 0; i < length; ++i)
            search += Alphabet[static_cast<qsizetype>(random() % static_cast<unsigned>(Alphabet.size()))];
    } else {
        search = source.mid(std::uniform_int_distribution<qsizetype>(0, source.size() - length)(random), length);
    }
    return random() % 3 == 0 ? search.toUpper() : search;
}

// Entries of the names given, in order, their names lying one after the other in the store's text.
TFileDataArray FilesNamed(const QStringList& names) {
    std::vector<QByteArray> bytes;
    for (const QString& name : names)
        bytes.push_back(name.toUtf8());
    return EntriesNamed(bytes);
}

// The view that a filter on path makes of files for text, from every entry.
TFilterList View(const TFileDataArray& files, const QString& text, const TCaseFolding& folding, TScanPath path) {
    TFilterList view;
    TNameFilter(folding, {.Path = path}).Apply(files, text, view);
    return view;
}

// Whether the filter on every path this processor has gives the reference's view of files for each
// of texts: typed one after the other into one filter, which narrows every view it can however many
// entries it holds, and each from every entry. A failure names the path, the way and the text.
testing::AssertionResult EveryPathFinds(const TFileDataArray& files, const QStringList& texts,
                                        const TCaseFolding& folding) {
    for (const TScanPath path : ScanPathsOfThisMachine()) {
        TNameFilter typing(folding, {.Path = path, .NarrowsEveryView = true});
        TFilterList typed;
        for (const QString& text : texts) {
            const TFilterList expected = ReferenceView(files, text, folding);
            typing.Apply(files, text, typed);
            const char* const way = typed != expected                              ? "typed"
                                    : View(files, text, folding, path) != expected ? "from every entry"
                                                                                   : nullptr;
            if (way != nullptr)
                return testing::AssertionFailure() << ScanPathName(path) << ", " << way << ": " << text.toStdString();
        }
    }
    return testing::AssertionSuccess();
}

TEST(ScanPaths, KeepTheNamesWhoseLoweringHoldsTheText) {
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Turkish),
                                  QLocale(QLocale::Greek), QLocale::c()}) {
        const TCaseFolding folding(locale);
        std::mt19937 random(20261216);
        QStringList names;
        for (int i = 0; i < 3000; ++i)
            names << RandomName(random);
        const TFileDataArray files = FilesNamed(names);
        std::size_t found = 0;
        for (int round = 0; round < 60; ++round) {
            const QString search = RandomSearch(random, names);
            // A text one letter longer, for narrowing what the first left.
            const QString longer = search + Alphabet[static_cast<qsizetype>(random() % 6)];
            ASSERT_TRUE(folding.Lower(longer).contains(folding.Lower(search)));
            found += ReferenceView(files, search, folding).size();
            ASSERT_TRUE(EveryPathFinds(files, {search, longer}, folding)) << locale.name().toStdString();
        }
        EXPECT_GT(found, 3000u) << locale.name().toStdString(); // the searches find names, not only miss them
    }
}

// Names of every length up to well past two 64-bit words of candidate bits, each holding the text once at
// every place it fits, or not at all; and pairs of names where the text begins at the end of one
// and ends at the start of the next, which hold it in neither; and names that hold the text but
// for one unit, a y in its place, which do not hold it. The texts' units cost alike to compare, or
// some cost more (τ, whose pattern with Τ needs an addend; k, whose class holds the Kelvin sign too)
// and are left out of the probes, at the start, the end or both.
TEST(ScanPaths, FindTheTextWhereverItLiesInANameAndNeverAcrossTwo) {
    const TCaseFolding folding(QLocale::c());
    for (const QString& text :
         {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abcde"),
          QStringLiteral("\u03c4ab"), QStringLiteral("ab\u03c4"), QStringLiteral("kabck")}) {
        QStringList names;
        for (qsizetype length = 0; length <= 200; ++length) {
            names << QString(length, u'x');
            for (qsizetype at = 0; at + text.size() <= length; ++at)
                names << QString(length, u'x').replace(at, text.size(), text);
        }
        for (qsizetype length = 0; length <= 70; ++length)
            for (qsizetype at = 0; at + text.size() <= length; ++at)
                for (qsizetype wrong = 0; wrong < text.size(); ++wrong)
                    names << QString(length, u'x').replace(at, text.size(), QString(text).replace(wrong, 1, u'y'));
        for (qsizetype filler = 0; filler <= 70; ++filler)
            for (qsizetype split = 1; split < text.size(); ++split)
                names << QString(filler, u'x') + text.left(split) << text.mid(split) + QString(filler, u'x');
        const TFileDataArray files = FilesNamed(names);
        EXPECT_TRUE(EveryPathFinds(files, {text}, folding));
    }
}

// Names that nearly all hold the text, as when every entry lies under one folder, where the scan
// compares every unit of the text in place of verifying each name, in runs among names that hold
// only the units it would otherwise take as probes (one unit changed elsewhere) or nothing of it:
// so the scan goes from one way to the other and back inside a window, and names of every length
// straddle the places where it does. Texts of up to eight units and longer, in capitals too.
TEST(ScanPaths, KeepWhatTheReferenceKeepsWhereNearlyEveryNameHoldsTheText) {
    for (const auto& [language, folder] : {std::pair{QLocale::English, QStringLiteral("textures")},
                                           std::pair{QLocale::Turkish, QStringLiteral("textures")},
                                           std::pair{QLocale::Greek, QStringLiteral("μοντέλα")}}) {
        const TCaseFolding folding{QLocale(language)};
        std::mt19937 random(20261218);
        QStringList names;
        for (int run = 0; run < 40; ++run) {
            const int kind = run % 4;
            for (int i = std::uniform_int_distribution<int>(1, 300)(random); i > 0; --i) {
                QString name = folder;
                if (kind == 2) // every unit but one of the folder's name
                    name[std::uniform_int_distribution<qsizetype>(1, name.size() - 2)(random)] = u'y';
                if (kind == 3)
                    name.clear();
                names << name + u'\\' + RandomName(random).left(std::uniform_int_distribution<int>(0, 90)(random));
            }
        }
        const TFileDataArray files = FilesNamed(names);
        for (qsizetype letters = 4; letters <= folder.size() + 1; ++letters)
            for (const QString& text : {(folder + u'\\').left(letters), (folder + u'\\').left(letters).toUpper()})
                ASSERT_TRUE(EveryPathFinds(files, {text}, folding)) << QLocale(language).name().toStdString();
    }
}

// Texts too long to be compared at each candidate (past TVerifier's bound), in names of their
// first unit or their first few units repeated, which have a candidate at nearly every unit: a text
// with a unit that no probe compares in its middle, a text of one short run repeated (its starts
// are its own ends), in capitals too. Names hold the text at their start, at their end, after a
// false start that overlaps it, or hold it but for one unit, or are one unit too short.
TEST(ScanPaths, FindALongTextInNamesThatHaveACandidateAtEveryUnit) {
    for (const auto& [language, text, filler] :
         {std::tuple{QLocale::C, QString(40, u'a') + u'x' + QString(60, u'a'), QStringLiteral("a")},
          std::tuple{QLocale::C, QStringLiteral("ab").repeated(40) + u'c', QStringLiteral("ab")},
          std::tuple{QLocale::English, QStringLiteral("Textures\\").repeated(9), QStringLiteral("textures\\")},
          std::tuple{QLocale::Greek, QStringLiteral("μοντέλα\\").repeated(10), QStringLiteral("μοντέλα\\")}}) {
        const QLocale locale(language);
        const TCaseFolding folding(locale);
        QStringList names{text, locale.toUpper(text), text.left(text.size() - 1), filler.repeated(3000)};
        for (const qsizetype before : {0, 1, 63, 64, 65, 500})
            for (const qsizetype after : {0, 1, 100}) {
                const QString around = filler.repeated(before).left(before);
                names << around + text + filler.repeated(after).left(after);
                names << around + text.left(text.size() / 2) + text + filler.left(after % filler.size());
                names << around + text.left(text.size() - 1) + filler.repeated(after).left(after);
                for (const qsizetype wrong : {qsizetype{0}, text.size() / 2, text.size() - 1})
                    names << around + QString(text).replace(wrong, 1, u'y') + filler.repeated(after).left(after);
            }
        const TFileDataArray files = FilesNamed(names);
        const QString shorter = text.left(text.size() - 10); // long too: every text is over 80 units
        for (const QString& search : {text, locale.toUpper(text)}) {
            ASSERT_FALSE(ReferenceView(files, search, folding).empty());
            // Narrowed from what a shorter long text left, too.
            EXPECT_TRUE(EveryPathFinds(files, {shorter, search}, folding)) << locale.name().toStdString();
        }
    }
}

// Each capital of Greek and Cyrillic, alone and inside a longer text, against names of every unit
// from U+0370 to U+052F: a capital and its small letter that are a power of two apart but not one
// bit (Τ U+03A4 and τ U+03C4, whose bits differ where U+0384 and U+03E4 lie too) are told apart
// from every other unit, by the prefilter and by the verification of the other units.
TEST(ScanPaths, TellEachLetterApartFromTheUnitsAroundIt) {
    for (const QLocale& locale : {QLocale(QLocale::Greek), QLocale(QLocale::Russian), QLocale::c()}) {
        const TCaseFolding folding(locale);
        QStringList names;
        for (char16_t unit = 0x370; unit < 0x530; ++unit)
            names << QString(QChar(unit)) << QStringLiteral("x%1%1x").arg(QChar(unit));
        const TFileDataArray files = FilesNamed(names);
        for (const auto& [first, last] : {std::pair{0x391, 0x3A9}, std::pair{0x400, 0x42F}})
            for (char16_t capital = first; capital <= last; ++capital)
                for (const QString& text : {QString(QChar(capital)), QStringLiteral("x%1%1x").arg(QChar(capital))})
                    ASSERT_TRUE(EveryPathFinds(files, {text}, folding)) << locale.name().toStdString();
    }
}

// Texts whose units lie in one page of 256 (Greek, kana; Latin-1 and ASCII), where the scan takes
// units as bytes, their offsets in the page: names of the text with one unit in its place from
// every other page at the same offset, or the page's own first or last unit (whose offsets the
// units outside the page share once taken as bytes), hold the text only where the unit is its own. The
// text in capitals too, and names of it in capitals.
TEST(ScanPaths, TellTheTextFromUnitsOfOtherPagesAtTheSameOffsets) {
    for (const auto& [language, texts] : {std::pair{QLocale::Greek, QStringList{u"μοντέλα"_s, u"τέλ"_s, u"έ"_s}},
                                          std::pair{QLocale::Japanese, QStringList{u"テクスチャ"_s, u"ャ"_s}},
                                          std::pair{QLocale::German, QStringList{u"größe"_s, u"öl"_s}}}) {
        const QLocale locale(language);
        const TCaseFolding folding(locale);
        for (const QString& text : texts) {
            QStringList names{text, locale.toUpper(text)};
            for (qsizetype at = 0; at < text.size(); ++at) {
                const char16_t unit = text[at].unicode();
                const auto withUnit = [&](char16_t other) { return QString(text).replace(at, 1, QChar(other)); };
                for (unsigned page = 0; page < 0x100; ++page)
                    if (page < 0xD8 || page > 0xDF) // no surrogates
                        names << withUnit(static_cast<char16_t>(page << 8 | (unit & 0xFF)));
                names << withUnit(unit & 0xFF00) << withUnit(unit | 0xFF);
            }
            const TFileDataArray files = FilesNamed(names);
            for (const QString& search : {text, locale.toUpper(text)}) {
                ASSERT_FALSE(ReferenceView(files, search, folding).empty());
                ASSERT_TRUE(EveryPathFinds(files, {search}, folding)) << locale.name().toStdString();
            }
        }
    }
}

} // namespace
