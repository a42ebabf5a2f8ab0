#include "UnitClass.h"

#include <algorithm>
#include <bit>
#include <cstddef>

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

namespace {

// Whether unit is in one of the class's patterns.
bool InClass(const TUnitClass& unitClass, char16_t unit) noexcept {
    for (int i = 0; i < std::min(unitClass.Count, TUnitClass::Most); ++i)
        if (static_cast<char16_t>(static_cast<char16_t>(unit + unitClass.Addends[i]) | unitClass.Masks[i]) ==
            unitClass.Values[i])
            return true;
    return false;
}

// Whether byte is in one of the class's patterns taken on bytes: their low bytes, the addition
// wrapping at eight bits.
bool InClassAsByte(const TUnitClass& unitClass, unsigned char byte) noexcept {
    for (int i = 0; i < std::min(unitClass.Count, TUnitClass::Most); ++i)
        if (static_cast<unsigned char>(static_cast<unsigned char>(byte + unitClass.Addends[i]) | unitClass.Masks[i]) ==
            static_cast<unsigned char>(unitClass.Values[i]))
            return true;
    return false;
}

} // namespace

char16_t TUnitClass::Page() const noexcept {
    // A pattern's value less its addend is one of its units.
    return static_cast<char16_t>((Values[0] - Addends[0]) & 0xFF00);
}

// The kernels turn a unit u into a byte as u - base with unsigned saturation, to sixteen bits and
// then, signed, to eight: a unit of the page stays its offset in it, one below the page becomes
// 0, one above it 0xFF, and one from base + 0x8000 on (negative to the packing) 0 again. So the
// class is told apart from every other unit on bytes when all its units lie in the page but its
// first and last (whose offsets 0 and 0xFF others share), its patterns on bytes hold exactly the
// offsets of its units, and neither 0 nor 0xFF. A pattern's units are as many as its mask has
// combinations of bits.
bool TUnitClass::ComparesAsBytesIn(char16_t base) const noexcept {
    if (Count < 1 || Count > Most || (base & 0xFF) != 0)
        return false;
    std::size_t units = 0;
    for (int i = 0; i < Count; ++i)
        units += std::size_t{1} << std::popcount(unsigned{Masks[i]});
    std::size_t inPage = 0;
    for (unsigned offset = 1; offset < 0xFF; ++offset) {
        const bool inClass = InClass(*this, static_cast<char16_t>(base + offset));
        if (inClass != InClassAsByte(*this, static_cast<unsigned char>(offset)))
            return false;
        inPage += inClass;
    }
    return inPage == units && !InClassAsByte(*this, 0) && !InClassAsByte(*this, 0xFF);
}
