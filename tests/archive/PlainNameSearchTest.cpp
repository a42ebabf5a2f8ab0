// The scan of plain names at every vector width this processor has, against lowering each whole
// name with the locale: names long and short, lying one after the other in the store's text as
// the index reader leaves them, so that they straddle the steps and stretches of the scan.
#include "PlainNameSearch.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

// Letters that lower plainly in the locales below, in several scripts, and in capitals and small
// letters, and classes of many pairs (k, K and the Kelvin sign; ＡＢ fullwidth beside ASCII).
const QString Alphabet = QString::fromUtf16(u"aAbBeEkKsStTxX\u212Aαβγδσςτ"
                                            u"ΑΒΓΔΤアイ鎧ßäÄöÖＡＢａｂ09\\._ ");

QString RandomName(std::mt19937& random) {
    std::uniform_int_distribution<int> letter(0, static_cast<int>(Alphabet.size()) - 1);
    // Most names short; some a little over 64 units or twice that, where the marks a name may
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

std::vector<TVectorWidth> WidthsOfThisProcessor() {
    std::vector<TVectorWidth> widths{TVectorWidth::Bits128};
    if (WidestVectors() == TVectorWidth::Bits256)
        widths.push_back(TVectorWidth::Bits256);
    return widths;
}

TEST(PlainNameSearch, KeepsTheNamesWhoseLoweringHoldsTheTextAtEveryVectorWidth) {
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Turkish),
                                  QLocale(QLocale::Greek), QLocale::c()}) {
        const auto lowering = std::make_shared<const TUnitLowering>(locale);
        std::mt19937 random(20261216);
        QStringList names;
        TFileDataArray files(lowering);
        files.Resize(3000);
        for (std::size_t i = 0; i < files.Count(); ++i) {
            names << RandomName(random);
            const QByteArray utf8 = names.back().toUtf8();
            files[i].FileName = files.Names().Append(utf8.constData(), static_cast<std::uint16_t>(utf8.size()));
        }
        QStringList lowered;
        for (const QString& name : names)
            lowered << locale.toLower(name);
        QString needle; // what a name that is not plain is asked about
        const auto byLocale = [&](PFileData place) { return lowered[static_cast<qsizetype>(place)].contains(needle); };
        const auto placesHolding = [&](const QString& text) {
            TFilterList places;
            for (qsizetype i = 0; i < lowered.size(); ++i)
                if (lowered[i].contains(text))
                    places.push_back(static_cast<PFileData>(i));
            return places;
        };
        std::size_t found = 0;
        for (int round = 0; round < 60; ++round) {
            const QString search = locale.toLower(RandomSearch(random, names));
            // A text one letter longer, for narrowing what the first left.
            const QString longer = locale.toLower(search + Alphabet[static_cast<qsizetype>(random() % 6)]);
            ASSERT_TRUE(longer.contains(search));
            for (const TVectorWidth width : WidthsOfThisProcessor()) {
                SCOPED_TRACE((locale.name() + " / " + search).toStdString() +
                             (width == TVectorWidth::Bits256 ? " / 256 bits" : " / 128 bits"));
                TFilterList view;
                needle = search;
                TPlainNameSearch(search, *lowering, width).Filter(files, view, byLocale);
                ASSERT_EQ(view, placesHolding(search));
                found += view.size();
                needle = longer;
                TPlainNameSearch(longer, *lowering, width).Narrow(files, view, byLocale);
                ASSERT_EQ(view, placesHolding(longer)) << longer.toStdString();
            }
        }
        EXPECT_GT(found, 3000u) << locale.name().toStdString(); // the searches find names, not only miss them
    }
}

// Names of every length up to well past two 64-bit words of marks, each holding the text once at
// every place it fits, or not at all; and pairs of names where the text begins at the end of one
// and ends at the start of the next, which hold it in neither.
TEST(PlainNameSearch, FindsTheTextWhereverItLiesInANameAndNeverAcrossTwo) {
    const auto lowering = std::make_shared<const TUnitLowering>(QLocale::c());
    for (const QString text : {"a", "ab", "abc", "abcde"}) {
        QStringList names;
        for (qsizetype length = 0; length <= 200; ++length) {
            names << QString(length, u'x');
            for (qsizetype at = 0; at + text.size() <= length; ++at)
                names << QString(length, u'x').replace(at, text.size(), text);
        }
        for (qsizetype filler = 0; filler <= 70; ++filler)
            for (qsizetype split = 1; split < text.size(); ++split)
                names << QString(filler, u'x') + text.left(split) << text.mid(split) + QString(filler, u'x');
        TFileDataArray files(lowering);
        files.Resize(static_cast<std::size_t>(names.size()));
        TFilterList expected;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray utf8 = names[i].toUtf8();
            files[static_cast<std::size_t>(i)].FileName =
                files.Names().Append(utf8.constData(), static_cast<std::uint16_t>(utf8.size()));
            if (names[i].contains(text))
                expected.push_back(static_cast<PFileData>(i));
        }
        for (const TVectorWidth width : WidthsOfThisProcessor()) {
            SCOPED_TRACE(text.toStdString() + (width == TVectorWidth::Bits256 ? " / 256 bits" : " / 128 bits"));
            TFilterList view;
            TPlainNameSearch(text, *lowering, width).Filter(files, view, [](PFileData) { return false; });
            EXPECT_EQ(view, expected);
        }
    }
}

} // namespace
