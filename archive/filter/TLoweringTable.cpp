#include "TLoweringTable.h"

#include <QString>

#include <algorithm>
#include <numeric>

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

TLoweringTable::TLoweringTable(const QLocale& locale) : FLower(std::make_unique<std::array<char16_t, 0x10000>>()) {
    for (std::size_t unit = 0; unit < FLower->size(); ++unit)
        (*FLower)[unit] = static_cast<char16_t>(unit);
    for (std::size_t first = 0; first < FLower->size(); first += ChunkUnits)
        if (!IsSurrogate(first))
            Learn(locale, static_cast<char16_t>(first), ChunkUnits);
    for (char16_t unit = 0; unit < 0x80; ++unit)
        if (!IsSimple(unit))
            FAsciiNotSimple.push_back(static_cast<char>(unit));
    for (std::size_t unit = 0; unit < FLower->size(); ++unit)
        if (IsSimple(static_cast<char16_t>(unit)) && (*FLower)[unit] != unit)
            FRaised.emplace_back((*FLower)[unit], static_cast<char16_t>(unit));
    std::sort(FRaised.begin(), FRaised.end());
}

// Learns the units [first, first + count): first what each lowers to alone, then, for those that
// lower to one unit, whether they still do so between neighbours that the locale's rules look at.
void TLoweringTable::Learn(const QLocale& locale, char16_t first, std::size_t count) {
    std::vector<char16_t> units(count);
    std::iota(units.begin(), units.end(), first);
    std::vector<char16_t> oneToOne;
    LowerAlone(locale, units, oneToOne);
    Probe(locale, oneToOne);
}

// Lowers each unit alone, with a space after, all at once; where some unit changes the length,
// each half on its own. Appends to oneToOne the units that lower to one unit.
void TLoweringTable::LowerAlone(const QLocale& locale, std::span<const char16_t> units,
                                std::vector<char16_t>& oneToOne) {
    const auto count = static_cast<qsizetype>(units.size());
    QString alone(2 * count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        alone[2 * i] = QChar(units[static_cast<std::size_t>(i)]);
        alone[2 * i + 1] = QChar(Space);
    }
    const QString lowered = locale.toLower(alone);
    if (LinesUp(alone, lowered)) {
        for (qsizetype i = 0; i < count; ++i) {
            (*FLower)[units[static_cast<std::size_t>(i)]] = lowered[2 * i].unicode();
            oneToOne.push_back(units[static_cast<std::size_t>(i)]);
        }
    } else if (units.size() > 1) {
        LowerAlone(locale, units.first(units.size() / 2), oneToOne);
        LowerAlone(locale, units.subspan(units.size() / 2), oneToOne);
    }
}

// Lowers each unit after a capital I (a cased letter) and before a combining dot above, with a
// space after, all at once, and compares with what the text must lower to if the neighbours change
// nothing of the unit's lowering and it changes nothing of theirs: a unit whose lowering differs
// is not simple. Where some unit changes the length, each half is probed on its own.
void TLoweringTable::Probe(const QLocale& locale, std::span<const char16_t> units) {
    const QString before = locale.toLower(QString(QChar(CapitalI)));
    const QString after = locale.toLower(QString(QChar(CombiningDot)));
    constexpr qsizetype ProbeLength = 4;
    const qsizetype expectedLength = before.size() + 1 + after.size() + 1;
    const auto count = static_cast<qsizetype>(units.size());
    QString probes(ProbeLength * count, Qt::Uninitialized);
    QString expectations(expectedLength * count, Qt::Uninitialized);
    for (qsizetype k = 0; k < count; ++k) {
        const char16_t unit = units[static_cast<std::size_t>(k)];
        const char16_t probe[] = {CapitalI, unit, CombiningDot, Space};
        std::copy(std::begin(probe), std::end(probe), probes.begin() + k * ProbeLength);
        QChar* out = std::copy(before.begin(), before.end(), expectations.begin() + k * expectedLength);
        *out++ = QChar(Lower(unit));
        out = std::copy(after.begin(), after.end(), out);
        *out = QChar(Space);
    }
    const QString lowered = locale.toLower(probes);
    if (lowered.size() == expectations.size()) {
        for (qsizetype k = 0; k < count; ++k)
            SetSimple(units[static_cast<std::size_t>(k)],
                      QStringView(lowered).mid(k * expectedLength, expectedLength) ==
                          QStringView(expectations).mid(k * expectedLength, expectedLength));
    } else if (units.size() == 1) {
        SetSimple(units[0], false);
    } else {
        Probe(locale, units.first(units.size() / 2));
        Probe(locale, units.subspan(units.size() / 2));
    }
}

void TLoweringTable::SetSimple(char16_t unit, bool simple) noexcept {
    const std::uint64_t bit = std::uint64_t{1} << (unit % 64);
    FSimple[unit / 64] = simple ? FSimple[unit / 64] | bit : FSimple[unit / 64] & ~bit;
}

bool TLoweringTable::IsSimple(QStringView text) const noexcept {
    for (const QChar unit : text)
        if (!IsSimple(unit.unicode()))
            return false;
    return true;
}

std::vector<char16_t> TLoweringTable::SimpleUnitsLoweringTo(char16_t lowered) const {
    std::vector<char16_t> units;
    if (IsSimple(lowered) && Lower(lowered) == lowered)
        units.push_back(lowered);
    const auto [first, last] = std::equal_range(FRaised.begin(), FRaised.end(), lowered, TRaisedOrder());
    for (auto raised = first; raised != last; ++raised)
        units.push_back(raised->second);
    std::sort(units.begin(), units.end());
    return units;
}
