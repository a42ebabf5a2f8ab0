#pragma once

#include <QLocale>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// What each UTF-16 unit folds to, unit by unit, for comparing text without regard to letter case
// (TCaseFolding says the rule). Learned once from a locale: a table of every unit, so that a text
// of any length folds to exactly as many units, each by itself.
class TLoweringTable {
public:
    explicit TLoweringTable(const QLocale& locale);

    // The unit that unit folds to.
    char16_t Lower(char16_t unit) const noexcept { return (*FLower)[unit]; }
    // The whole table, Lower of every unit, indexed by the unit.
    const char16_t* Data() const noexcept { return FLower->data(); }

    // The units that fold to lowered, in increasing order.
    std::vector<char16_t> UnitsLoweringTo(char16_t lowered) const;

private:
    void LowerAlone(const QLocale& locale, std::span<const char16_t> units);

    std::unique_ptr<std::array<char16_t, 0x10000>> FLower;
    // The units that fold to another unit, as (that unit, the unit), in order.
    std::vector<std::pair<char16_t, char16_t>> FRaised;
};
