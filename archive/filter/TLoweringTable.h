#pragma once

#include "TNameClassifier.h"

#include <QLocale>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// What one locale's lowering does to each UTF-16 unit, learned once from the locale itself: the
// unit it lowers to, and whether it is simple, that is, lowered to that one unit whatever stands
// around it. A text made only of simple units lowers unit by unit to exactly what the locale makes
// of the whole text, so such a text can be compared through this table without asking the locale.
//
// Not simple: a unit that lowers to more or fewer than one unit (U+0130 outside Turkish), one whose
// lowering depends on its neighbours or changes theirs (a capital sigma at a word's end, Turkish I
// before a combining dot and the dot after it, Lithuanian I before an accent), and every surrogate.
class TLoweringTable final : public TNameClassifier {
public:
    explicit TLoweringTable(const QLocale& locale);

    // The unit that a simple unit lowers to; a unit that is not simple maps to itself.
    char16_t Lower(char16_t unit) const noexcept { return (*FLower)[unit]; }
    bool IsSimple(char16_t unit) const noexcept { return (FSimple[unit / 64] >> (unit % 64)) & 1; }
    bool IsSimple(QStringView text) const noexcept override;
    // The whole table, Lower of every unit, indexed by the unit.
    const char16_t* Data() const noexcept { return FLower->data(); }

    // The simple units that lower to lowered, in increasing order.
    std::vector<char16_t> SimpleUnitsLoweringTo(char16_t lowered) const;

    // The ASCII units that are not simple (none in most locales; I under Turkish rules).
    std::span<const char> AsciiNotSimple() const noexcept override { return FAsciiNotSimple; }

private:
    void Learn(const QLocale& locale, char16_t first, std::size_t count);
    void LowerAlone(const QLocale& locale, std::span<const char16_t> units, std::vector<char16_t>& oneToOne);
    void Probe(const QLocale& locale, std::span<const char16_t> units);
    void SetSimple(char16_t unit, bool simple) noexcept;

    std::unique_ptr<std::array<char16_t, 0x10000>> FLower;
    std::array<std::uint64_t, 0x10000 / 64> FSimple{};
    std::vector<char> FAsciiNotSimple;
    // The simple units that lower to another unit, as (that unit, the unit), in order.
    std::vector<std::pair<char16_t, char16_t>> FRaised;
};
