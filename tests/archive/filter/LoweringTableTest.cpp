#include "TCaseFolding.h"
#include "TNameStore.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Turkish(QLocale::Turkish, QLocale::Turkey);
const QLocale Lithuanian(QLocale::Lithuanian, QLocale::Lithuania);
const QLocale Greek(QLocale::Greek, QLocale::Greece);

QString Units(std::initializer_list<char16_t> units) {
    return QStringView(units.begin(), static_cast<qsizetype>(units.size())).toString(); // a BOM kept too
}

// What the table learned is what the locale does: a simple unit lowers to its table's unit alone
// and between the neighbours that lowering rules look at, and leaves them as they are.
TEST(LoweringTable, SimpleUnitsLowerAsTheLocaleLowersThemInAnyNeighbourhood) {
    for (const QLocale& locale : {English, Turkish, Lithuanian, Greek, QLocale(QLocale::Azerbaijani), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        const TLoweringTable table(locale);
        int simple = 0;
        for (std::uint32_t code = 0; code < 0x10000; ++code) {
            const auto unit = static_cast<char16_t>(code);
            if (!table.IsSimple(unit))
                continue;
            ++simple;
            const QString lowered(QChar(table.Lower(unit)));
            ASSERT_EQ(locale.toLower(Units({unit})), lowered) << std::hex << code;
            // After a capital letter and before a small one, before a combining mark above, at the
            // end of a word after a capital.
            ASSERT_EQ(locale.toLower(Units({u'A', unit, u'b'})), locale.toLower("A") + lowered + "b")
                << std::hex << code;
            ASSERT_EQ(locale.toLower(Units({unit, u'\u0301'})), lowered + locale.toLower(Units({u'\u0301'})))
                << std::hex << code;
            ASSERT_EQ(locale.toLower(Units({u'Σ', unit})), locale.toLower(Units({u'Σ'})) + lowered) << std::hex << code;
        }
        EXPECT_GT(simple, 60000); // almost every unit is simple
    }
}

TEST(LoweringTable, KnowsTheUnitsThatAreNotSimple) {
    struct Case {
        const char* Label;
        const QLocale& Locale;
        char16_t Unit;
        bool Simple;
        char16_t Lowered; // where simple
    };
    const Case cases[] = {
        {"capital I", English, u'I', true, u'i'},
        {"capital I, Turkish: dotless, or dotted before a combining dot", Turkish, u'I', false, 0},
        {"capital I, Lithuanian: a dot added before an accent", Lithuanian, u'I', false, 0},
        {"capital J, Lithuanian", Lithuanian, u'J', false, 0},
        {"I with grave, Lithuanian: three units", Lithuanian, u'\u00CC', false, 0},
        {"dotted capital I: two units", English, u'\u0130', false, 0},
        {"dotted capital I, Turkish: small i", Turkish, u'\u0130', true, u'i'},
        {"combining dot, Turkish: dropped after I", Turkish, u'\u0307', false, 0},
        {"combining dot elsewhere", English, u'\u0307', true, u'\u0307'},
        {"capital sigma: final or not", Greek, u'Σ', false, 0},
        {"small sigma", Greek, u'σ', true, u'σ'},
        {"capital alpha", Greek, u'Α', true, u'α'},
        {"kelvin sign", English, u'\u212A', true, u'k'},
        {"capital sharp s", English, u'ẞ', true, u'ß'},
        {"fullwidth A", English, u'Ａ', true, u'ａ'},
        {"katakana", QLocale(QLocale::Japanese), u'ア', true, u'ア'},
        {"a surrogate", English, u'\xD801', false, 0},
        {"the replacement character", English, u'\uFFFD', true, u'\uFFFD'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TLoweringTable table(c.Locale);
        EXPECT_EQ(table.IsSimple(c.Unit), c.Simple);
        if (c.Simple) {
            EXPECT_EQ(table.Lower(c.Unit), c.Lowered);
        }
    }
    EXPECT_TRUE(TLoweringTable(English).AsciiNotSimple().empty());
    const auto asciiNotSimple = [](const QLocale& locale) {
        const TLoweringTable table(locale);
        return std::vector<char>(table.AsciiNotSimple().begin(), table.AsciiNotSimple().end());
    };
    EXPECT_EQ(asciiNotSimple(Turkish), std::vector<char>{'I'});
    EXPECT_EQ(asciiNotSimple(Lithuanian), (std::vector<char>{'I', 'J'}));
}

TEST(LoweringTable, NamesAreSimpleWhenEveryUnitIs) {
    struct Case {
        const char* Label;
        const QLocale& Locale;
        const char16_t* Name;
        bool Simple;
    };
    const Case cases[] = {
        {"ascii", English, u"Models\\Armor.obj", true},
        {"long ascii", English, u"textures\\architecture\\stone_walls\\Wall01.dds", true},
        {"ascii with I, Turkish", Turkish, u"Izmir.txt", false},
        {"long ascii with I at the end, Turkish", Turkish, u"textures\\architecture\\stone_walls\\I", false},
        {"ascii without I, Turkish", Turkish, u"izmir.txt", true},
        {"dotted I, Turkish", Turkish, u"İstanbul", true},
        {"dotted I, English", English, u"İstanbul", false},
        {"greek with a sigma", Greek, u"ΣΟΦΙΑ", false},
        {"greek without", Greek, u"ΑΘΗΝΑ\\οδός", true},
        {"japanese", QLocale(QLocale::Japanese), u"テクスチャ\\鎧.dds", true},
        {"a pair", English, u"\U00010400", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const TCaseFolding folding(c.Locale);
        TNameStore classified(folding.Table());
        TNameStore unclassified;
        const QByteArray bytes = QString::fromUtf16(c.Name).toUtf8();
        const auto count = static_cast<std::uint16_t>(bytes.size());
        EXPECT_EQ(classified.Append(bytes.constData(), count).Simple, c.Simple);
        EXPECT_FALSE(unclassified.Append(bytes.constData(), count).Simple);
    }
}

} // namespace
