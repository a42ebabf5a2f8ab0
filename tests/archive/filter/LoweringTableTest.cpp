/*
 * Checks that case folding works one UTF-16 unit at a time under several locales. The tests go
 * from small to large: single units through TLoweringTable, then whole strings through
 * TCaseFolding, then the reverse lookup, UnitsLoweringTo, held against Lower for all 65536 units.
 * They share only the constant locales below, so they can run in any order.
 */
#include "TCaseFolding.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Turkish(QLocale::Turkish, QLocale::Turkey);
const QLocale Azeri(QLocale::Azerbaijani, QLocale::Azerbaijan);
const QLocale Lithuanian(QLocale::Lithuanian, QLocale::Lithuania);
const QLocale Greek(QLocale::Greek, QLocale::Greece);

// Spells a text unit by unit, so that a combining mark stays a visible, separate unit in the
// source. toString copies the units, so the result outlives the list.
QString Units(std::initializer_list<char16_t> units) {
    return QStringView(units.begin(), static_cast<qsizetype>(units.size())).toString();
}

TEST(LoweringTable, FoldsEachUnitByTheRule) {
    struct Case {
        const char* Label;
        // A reference, yet temporaries such as QLocale::c() are fine here: brace initialisation of
        // the array below keeps them alive as long as the array.
        const QLocale& Locale;
        char16_t Unit;
        char16_t Folded;
    };
    // Folding goes further than lowering: ſ, ς and µ are small letters already, yet they fold to
    // s, σ and the Greek μ. The result is still one unit, so ẞ gives ß and not ss.
    const Case cases[] = {
        {"capital I", English, u'I', u'i'},
        {"capital I, C", QLocale::c(), u'I', u'i'},
        {"capital I, Turkish: dotless", Turkish, u'I', u'ı'},
        {"capital I, Azeri: dotless", Azeri, u'I', u'ı'},
        {"capital I, Lithuanian: no dot added alone", Lithuanian, u'I', u'i'},
        {"capital J, Lithuanian", Lithuanian, u'J', u'j'},
        {"I with grave, Lithuanian: three units alone, so the simple mapping", Lithuanian, u'\u00CC', u'\u00EC'},
        {"dotted capital I, Turkish", Turkish, u'\u0130', u'i'},
        {"dotted capital I, Azeri", Azeri, u'\u0130', u'i'},
        {"dotted capital I elsewhere: two units, so the simple mapping", English, u'\u0130', u'i'},
        {"dotted capital I, C", QLocale::c(), u'\u0130', u'i'},
        {"dotless small i stays, Turkish", Turkish, u'ı', u'ı'},
        {"dotless small i stays elsewhere", English, u'ı', u'ı'},
        {"small i, Turkish", Turkish, u'i', u'i'},
        {"combining dot, Turkish", Turkish, u'\u0307', u'\u0307'},
        {"combining dot", English, u'\u0307', u'\u0307'},
        {"capital sigma", Greek, u'Σ', u'σ'},
        {"capital sigma, English", English, u'Σ', u'σ'},
        {"small sigma", Greek, u'σ', u'σ'},
        {"final sigma", Greek, u'ς', u'σ'},
        {"final sigma, C", QLocale::c(), u'ς', u'σ'},
        {"capital alpha with tonos", Greek, u'Ά', u'ά'},
        {"long s", English, u'ſ', u's'},
        {"micro sign", English, u'µ', u'μ'},
        {"kelvin sign", English, u'\u212A', u'k'},
        {"capital sharp s", English, u'ẞ', u'ß'},
        {"fullwidth A", English, u'Ａ', u'ａ'},
        {"katakana", QLocale(QLocale::Japanese), u'ア', u'ア'},
        {"a high surrogate", English, u'\xD801', u'\xD801'},
        {"a low surrogate", English, u'\xDC00', u'\xDC00'},
        {"the replacement character", English, u'\uFFFD', u'\uFFFD'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Compared as numbers, so that a failure is readable for lone surrogates and combining
        // marks too.
        EXPECT_EQ(static_cast<int>(TLoweringTable(c.Locale).Lower(c.Unit)), static_cast<int>(c.Folded));
    }
}

// A text folds unit by unit, whatever stands beside each unit: as long as it was, a word the same
// alone and inside a name.
TEST(LoweringTable, TextFoldsUnitByUnitWhateverItsNeighbours) {
    struct Case {
        const char* Label;
        const QLocale& Locale;
        QString Text;
        QString Folded;
    };
    // Lowering a whole string could give other results: İSTANBUL in English would grow from 8
    // units to 9, as İ becomes i and U+0307, and the last Σ of ΟΔΟΣ would become ς.
    const Case cases[] = {
        {"a sigma at a word's end and inside", Greek, "ΟΔΟΣ ΟΔΟΣ.txt", "οδοσ οδοσ.txt"},
        {"small final and medial sigma", Greek, "οδος σος", "οδοσ σοσ"},
        {"I before a combining dot, Turkish", Turkish, Units({u'I', u'\u0307'}), Units({u'ı', u'\u0307'})},
        {"I before a grave, Lithuanian", Lithuanian, Units({u'I', u'\u0300'}), Units({u'i', u'\u0300'})},
        {"dotted I, English", English, "İSTANBUL", "istanbul"},
        {"a surrogate pair", English, QString::fromUtf16(u"\U00010400x"), QString::fromUtf16(u"\U00010400x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(TCaseFolding(c.Locale).Lower(c.Text), c.Folded);
    }
}

// The classes that the scan compares against: the units that fold to a unit are exactly those.
TEST(LoweringTable, KnowsEveryUnitThatFoldsToAUnit) {
    for (const QLocale& locale : {English, Turkish, Greek, QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        const TLoweringTable table(locale);
        std::size_t listed = 0;
        // The counter is wider than a unit, since a char16_t would wrap from 0xFFFF to 0 and the
        // loop would never end.
        for (std::uint32_t code = 0; code < 0x10000; ++code) {
            const auto lowered = static_cast<char16_t>(code);
            const std::vector<char16_t> units = table.UnitsLoweringTo(lowered);
            ASSERT_TRUE(std::is_sorted(units.begin(), units.end()));
            for (const char16_t unit : units)
                ASSERT_EQ(table.Lower(unit), lowered) << std::hex << code;
            listed += units.size();
        }
        EXPECT_EQ(listed, 0x10000u); // every unit, once
    }
    const TLoweringTable greek(Greek);
    // The expected order is by code: U+03A3, U+03C2, U+03C3.
    EXPECT_EQ(greek.UnitsLoweringTo(u'σ'), (std::vector<char16_t>{u'Σ', u'ς', u'σ'}));
    const TLoweringTable turkish(Turkish);
    EXPECT_EQ(turkish.UnitsLoweringTo(u'i'), (std::vector<char16_t>{u'i', u'\u0130'}));
    EXPECT_EQ(turkish.UnitsLoweringTo(u'ı'), (std::vector<char16_t>{u'I', u'ı'}));
}

} // namespace
