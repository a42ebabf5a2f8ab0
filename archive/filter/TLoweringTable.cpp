#include "TLoweringTable.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <numeric>

namespace {

// Units are lowered by the locale this many at a time: one call for a chunk's text instead of one
// for each unit.
constexpr std::size_t BatchUnits = 256;
constexpr char16_t Space = u' '; // lowers to itself and parts each unit from the next

bool IsSurrogate(std::size_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Whether lowered is text of units each with a space after, lowered unit by unit: as long, with
// every space where it was.
bool LinesUp(const QString& text, const QString& lowered) {
    if (lowered.size() != text.size())
        return false;
    for (qsizetype i = 1; i < lowered.size(); i += 2)
        if (lowered[i] != Space)
            return false;
    return true;
}

// Unicode's simple lower-case mapping of a unit that is not a surrogate. QChar::toLower gives it for
// every unit but the one whose full lowering is two units, the dotted capital I (i and a combining
// dot), which it leaves as it is: its simple mapping is i.
char16_t SimpleLowerCase(char16_t unit) {
    constexpr char16_t DottedCapitalI = u'\u0130';
    return unit == DottedCapitalI ? u'i' : static_cast<char16_t>(QChar::toLower(static_cast<char32_t>(unit)));
}

// Orders (lowered, unit) pairs by the lowered unit alone, against a lowered unit too.
struct TRaisedOrder {
    bool operator()(const std::pair<char16_t, char16_t>& a, char16_t b) const noexcept { return a.first < b; }
    bool operator()(char16_t a, const std::pair<char16_t, char16_t>& b) const noexcept { return a < b.first; }
};

} // namespace

TLoweringTable::TLoweringTable(const QLocale& locale) : FLower(std::make_unique<std::array<char16_t, 0x10000>>()) {
    auto& lower = *FLower;
    // Unicode's simple lower-case mapping first, for the units whose lowering by the locale is not
    // one unit; then the locale's lowering of each unit alone, where it is one unit.
    for (std::size_t unit = 0; unit < lower.size(); ++unit)
        lower[unit] = IsSurrogate(unit) ? static_cast<char16_t>(unit) : SimpleLowerCase(static_cast<char16_t>(unit));
    std::vector<char16_t> chunk(BatchUnits);
    for (std::size_t first = 0; first < lower.size(); first += BatchUnits)
        if (!IsSurrogate(first)) {
            std::iota(chunk.begin(), chunk.end(), static_cast<char16_t>(first));
            LowerAlone(locale, chunk);
        }
    // Then Unicode's simple case folding of what that gave, which makes one unit of a letter's other
    // small forms (the final sigma, the long s, the micro sign).
    for (std::size_t unit = 0; unit < lower.size(); ++unit)
        if (!IsSurrogate(unit))
            lower[unit] = static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(lower[unit])));
    for (std::size_t unit = 0; unit < lower.size(); ++unit)
        if (lower[unit] != unit)
            FRaised.emplace_back(lower[unit], static_cast<char16_t>(unit));
    std::sort(FRaised.begin(), FRaised.end());
}

// Lowers each unit alone, with a space after, all at once, and takes what the locale gives where
// it is one unit; where some unit changes the length, each half is lowered on its own, down to the
// unit, which then keeps its simple lower-case mapping.
void TLoweringTable::LowerAlone(const QLocale& locale, std::span<const char16_t> units) {
    const auto count = static_cast<qsizetype>(units.size());
    QString alone(2 * count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        alone[2 * i] = QChar(units[static_cast<std::size_t>(i)]);
        alone[2 * i + 1] = QChar(Space);
    }
    const QString lowered = locale.toLower(alone);
    if (LinesUp(alone, lowered)) {
        for (qsizetype i = 0; i < count; ++i)
            (*FLower)[units[static_cast<std::size_t>(i)]] = lowered[2 * i].unicode();
    } else if (units.size() > 1) {
        LowerAlone(locale, units.first(units.size() / 2));
        LowerAlone(locale, units.subspan(units.size() / 2));
    }
}

std::vector<char16_t> TLoweringTable::UnitsLoweringTo(char16_t lowered) const {
    std::vector<char16_t> units;
    if (Lower(lowered) == lowered)
        units.push_back(lowered);
    const auto [first, last] = std::equal_range(FRaised.begin(), FRaised.end(), lowered, TRaisedOrder());
    for (auto raised = first; raised != last; ++raised)
        units.push_back(raised->second);
    std::sort(units.begin(), units.end());
    return units;
}
