#include "UnitClass.h"

#include <algorithm>
#include <bit>

TUnitClass TUnitClass::Of(std::vector<char16_t> units) {
    TUnitClass unitClass;
    while (!units.empty() && unitClass.Count < Most + 1) {
        const char16_t unit = units.front();
        units.erase(units.begin());
        const auto differsInOneBit = [unit](char16_t other) { return std::has_single_bit(unsigned(unit ^ other)); };
        const auto partner = std::find_if(units.begin(), units.end(), differsInOneBit);
        char16_t mask = 0;
        if (partner != units.end()) {
            mask = static_cast<char16_t>(unit ^ *partner);
            units.erase(partner);
        }
        if (unitClass.Count < Most) {
            unitClass.Masks[unitClass.Count] = mask;
            unitClass.Values[unitClass.Count] = static_cast<char16_t>(unit | mask);
        }
        ++unitClass.Count;
    }
    return unitClass;
}

// Narrowed to bytes with unsigned saturation, an ASCII unit stays itself, a unit from 0x80 to 0xFF
// too, one above becomes 0xFF, and one from 0x8000 on (negative to the narrowing) becomes 0. So a
// class of ASCII values is told apart from every other unit, unless a value equals its mask: then
// 0 would match it.
bool TUnitClass::ComparesAsBytes() const noexcept {
    for (int i = 0; i < std::min(Count, Most); ++i)
        if (Values[i] >= 0x80 || Values[i] == Masks[i])
            return false;
    return true;
}
