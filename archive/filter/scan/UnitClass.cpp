#include "UnitClass.h"

#include <algorithm>
#include <bit>

namespace {

// A pattern of the two units, or of the one alone.
struct TPattern {
    char16_t Addend = 0;
    char16_t Mask = 0;
    char16_t Value = 0;
};

TPattern OneUnit(char16_t unit) {
    return {0, 0, unit};
}

TPattern DifferingInOneBit(char16_t unit, char16_t other) {
    const auto mask = static_cast<char16_t>(unit ^ other);
    return {0, mask, static_cast<char16_t>(unit | mask)};
}

// The smaller goes to 0 and the larger to their difference, a power of two: nothing else in sixteen
// bits goes to either.
TPattern PowerOfTwoApart(char16_t unit, char16_t other) {
    const char16_t smaller = std::min(unit, other);
    const auto difference = static_cast<char16_t>(std::max(unit, other) - smaller);
    return {static_cast<char16_t>(-smaller), difference, difference};
}

// Takes from units the first unit and, where one is found, a partner for it, and makes their pattern.
TPattern TakePattern(std::vector<char16_t>& units) {
    const char16_t unit = units.front();
    units.erase(units.begin());
    const auto oneBitApart = [unit](char16_t other) { return std::has_single_bit(unsigned(unit ^ other)); };
    const auto powerOfTwoApart = [unit](char16_t other) {
        return std::has_single_bit(unsigned(std::max(unit, other) - std::min(unit, other)));
    };
    TPattern pattern;
    auto partner = std::find_if(units.begin(), units.end(), oneBitApart);
    if (partner != units.end())
        pattern = DifferingInOneBit(unit, *partner);
    else if (partner = std::find_if(units.begin(), units.end(), powerOfTwoApart); partner != units.end())
        pattern = PowerOfTwoApart(unit, *partner);
    else
        return OneUnit(unit);
    units.erase(partner);
    return pattern;
}

} // namespace

TUnitClass TUnitClass::Of(std::vector<char16_t> units) {
    TUnitClass unitClass;
    while (!units.empty() && unitClass.Count < Most + 1) {
        const TPattern pattern = TakePattern(units);
        if (unitClass.Count < Most) {
            unitClass.Addends[unitClass.Count] = pattern.Addend;
            unitClass.Masks[unitClass.Count] = pattern.Mask;
            unitClass.Values[unitClass.Count] = pattern.Value;
        }
        ++unitClass.Count;
    }
    return unitClass;
}

bool TUnitClass::IsExact() const noexcept {
    return std::all_of(Masks.begin(), Masks.begin() + std::min(Count, Most), [](char16_t mask) { return mask == 0; });
}

bool TUnitClass::HasAddends() const noexcept {
    return std::any_of(Addends.begin(), Addends.begin() + std::min(Count, Most),
                       [](char16_t addend) { return addend != 0; });
}

// Narrowed to bytes with unsigned saturation, an ASCII unit stays itself, a unit from 0x80 to 0xFF
// too, one above becomes 0xFF, and one from 0x8000 on (negative to the narrowing) becomes 0. So a
// class of ASCII values without addends is told apart from every other unit, unless a value equals
// its mask: then 0 would match it.
bool TUnitClass::ComparesAsBytes() const noexcept {
    if (HasAddends())
        return false;
    for (int i = 0; i < std::min(Count, Most); ++i)
        if (Values[i] >= 0x80 || Values[i] == Masks[i])
            return false;
    return true;
}
