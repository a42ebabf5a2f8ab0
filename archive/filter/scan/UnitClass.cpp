#include "UnitClass.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstddef>
#include <unordered_map>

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

// Calls visit with each member of the pattern ((member + addend) | mask) == value of TUnit's width:
// each combination of mask's bits, less the addend. A value without every bit of its mask has none.
template <class TUnit, class F>
void ForEachMember(TUnit addend, TUnit mask, TUnit value, F visit) {
    if ((value & mask) != mask)
        return;
    for (TUnit bits = mask;; bits = static_cast<TUnit>((bits - 1) & mask)) {
        visit(static_cast<TUnit>(((value & ~mask) | bits) - addend));
        if (bits == 0)
            return;
    }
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
// first and last offsets (which others share), no two patterns share a unit, and its patterns on
// bytes (their low bytes, the addition wrapping at eight bits) hold exactly the offsets of its
// units.
bool TUnitClass::ComparesAsBytesIn(char16_t base) const noexcept {
    if (Count < 1 || Count > Most || (base & 0xFF) != 0)
        return false;
    std::bitset<256> offsets;
    std::bitset<256> bytes;
    std::size_t units = 0;
    bool inPage = true;
    for (int i = 0; i < Count; ++i) {
        if ((Values[i] & Masks[i]) != Masks[i])
            return false; // a pattern of no unit
        ForEachMember<char16_t>(Addends[i], Masks[i], Values[i], [&](char16_t unit) {
            const unsigned offset = unit & 0xFFu;
            inPage &= (unit & 0xFF00) == base && offset != 0 && offset != 0xFF;
            offsets.set(offset);
            ++units;
        });
        const auto low = [](char16_t unit) { return static_cast<unsigned char>(unit); };
        ForEachMember<unsigned char>(low(Addends[i]), low(Masks[i]), low(Values[i]),
                                     [&](unsigned char byte) { bytes.set(byte); });
    }
    return inPage && units == offsets.count() && offsets == bytes;
}

TNeedleClasses::TNeedleClasses(std::u16string_view foldedNeedle, const TLoweringTable& lowering) {
    std::unordered_map<char16_t, std::size_t> placeOf; // each distinct unit's place in FDistinct
    FDistinctAt.reserve(foldedNeedle.size());
    for (const char16_t unit : foldedNeedle) {
        const auto [at, isNew] = placeOf.try_emplace(unit, FDistinct.size());
        if (isNew)
            FDistinct.push_back(TUnitClass::Of(lowering.UnitsLoweringTo(unit)));
        FDistinctAt.push_back(at->second);
    }
}
