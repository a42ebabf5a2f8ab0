#include "TUnitLowering.h"

#include <QString>

#include <algorithm>

namespace {

// Units are learned this many at a time: one lowering of a chunk's text instead of one per unit.
constexpr std::size_t ChunkUnits = 256;
constexpr char16_t Space = u' ';             // lowers to itself and ends every context
constexpr char16_t CapitalI = u'I';          // a cased letter, with rules of its own in some locales
constexpr char16_t CombiningDot = u'\u0307'; // a combining mark above, which those rules look for

bool IsSurrogate(std::size_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Whether lowered is text lowered unit by unit with a space after each unit: as long, with every
// space where it was.
// Orders (lowered, unit) pairs by the lowered unit alone, against a lowered unit too.
struct TRaisedOrder {
    bool operator()(const std::pair<char16_t, char16_t>& a, char16_t b) const noexcept { return a.first < b; }
    bool operator()(char16_t a, const std::pair<char16_t, char16_t>& b) const noexcept { return a < b.first; }
};

bool LinesUp(const QString& text, const QString& lowered) {
    if (lowered.size() != text.size())
        return false;
    for (qsizetype i = 1; i < lowered.size(); i += 2)
        if (lowered[i] != Space)
            return false;
    return true;
}

} // namespace

TUnitLowering::TUnitLowering(const QLocale& locale) : FLower(std::make_unique<std::array<char16_t, 0x10000>>()) {
    for (std::size_t unit = 0; unit < FLower->size(); ++unit)
        (*FLower)[unit] = static_cast<char16_t>(unit);
    for (std::size_t first = 0; first < FLower->size(); first += ChunkUnits)
        if (!IsSurrogate(first))
            Learn(locale, static_cast<char16_t>(first), ChunkUnits);
    for (char16_t unit = 0; unit < 0x80; ++unit)
        if (!IsPlain(unit))
            FAsciiNotPlain.push_back(static_cast<char>(unit));
    for (std::size_t unit = 0; unit < FLower->size(); ++unit)
        if (IsPlain(static_cast<char16_t>(unit)) && (*FLower)[unit] != unit)
            FRaised.emplace_back((*FLower)[unit], static_cast<char16_t>(unit));
    std::sort(FRaised.begin(), FRaised.end());
}

// Learns the units [first, first + count): first what each lowers to alone, then, for those that
// lower to one unit, whether they still do so between neighbours that the locale's rules look at
// (after a cased letter, before a combining mark above) and leave those neighbours as they are.
void TUnitLowering::Learn(const QLocale& locale, char16_t first, std::size_t count) {
    QString alone;
    for (std::size_t i = 0; i < count; ++i)
        alone.append(QChar(static_cast<char16_t>(first + i))).append(QChar(Space));
    const QString loweredAlone = locale.toLower(alone);
    const bool linesUp = LinesUp(alone, loweredAlone);

    std::vector<char16_t> oneToOne;
    for (std::size_t i = 0; i < count; ++i) {
        const auto unit = static_cast<char16_t>(first + i);
        const QString lowered =
            linesUp ? QString(loweredAlone[2 * static_cast<qsizetype>(i)]) : locale.toLower(QString(QChar(unit)));
        if (lowered.size() == 1) {
            (*FLower)[unit] = lowered[0].unicode();
            oneToOne.push_back(unit);
        }
    }

    const QString before = locale.toLower(QString(QChar(CapitalI)));
    const QString after = locale.toLower(QString(QChar(CombiningDot)));
    const auto probe = [](char16_t unit) {
        const char16_t units[] = {CapitalI, unit, CombiningDot, Space};
        return QStringView(units, std::size(units)).toString();
    };
    const auto expected = [&](char16_t unit) { return before + QChar(Lower(unit)) + after + QChar(Space); };
    QString probes;
    QString expectations;
    for (const char16_t unit : oneToOne) {
        probes += probe(unit);
        expectations += expected(unit);
    }
    const QString lowered = locale.toLower(probes);
    if (lowered.size() == expectations.size()) {
        const qsizetype length = expectations.size() / std::max<qsizetype>(1, static_cast<qsizetype>(oneToOne.size()));
        for (std::size_t k = 0; k < oneToOne.size(); ++k) {
            const qsizetype at = static_cast<qsizetype>(k) * length;
            SetPlain(oneToOne[k], QStringView(lowered).mid(at, length) == QStringView(expectations).mid(at, length));
        }
    } else {
        // Some unit changed the length around it: each on its own.
        for (const char16_t unit : oneToOne)
            SetPlain(unit, locale.toLower(probe(unit)) == expected(unit));
    }
}

void TUnitLowering::SetPlain(char16_t unit, bool plain) noexcept {
    const std::uint64_t bit = std::uint64_t{1} << (unit % 64);
    FPlain[unit / 64] = plain ? FPlain[unit / 64] | bit : FPlain[unit / 64] & ~bit;
}

bool TUnitLowering::IsPlain(QStringView text) const noexcept {
    for (const QChar unit : text)
        if (!IsPlain(unit.unicode()))
            return false;
    return true;
}

std::vector<char16_t> TUnitLowering::PlainUnitsLoweringTo(char16_t lowered) const {
    std::vector<char16_t> units;
    if (IsPlain(lowered) && Lower(lowered) == lowered)
        units.push_back(lowered);
    const auto [first, last] = std::equal_range(FRaised.begin(), FRaised.end(), lowered, TRaisedOrder());
    for (auto raised = first; raised != last; ++raised)
        units.push_back(raised->second);
    std::sort(units.begin(), units.end());
    return units;
}
