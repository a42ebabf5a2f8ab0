#pragma once

#include "TLoweringTable.h"
#include "Tuning.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

// The units that lower to one unit of a needle, as patterns of an addend, a mask and a value: a
// unit u is in a pattern when ((u + addend) | mask) == value, in sixteen bits. Two units that differ
// in one bit (a capital and its small letter, mostly) share a pattern with no addend; two whose
// difference is a power of two that carries into other bits (Τ U+03A4 and τ U+03C4) share one whose
// addend takes the smaller to 0. So a class is compared on many units at once in a few steps.
struct TUnitClass {
    static constexpr int Most = Tuning::MostPatterns;
    std::array<char16_t, Most> Addends{};
    std::array<char16_t, Most> Masks{};
    std::array<char16_t, Most> Values{};
    int Count = 0; // Most + 1 for any class of more patterns than Most

    // The class of units, a pattern for each two that differ in one bit, then for each two a power of
    // two apart, then for each unit left.
    static TUnitClass Of(std::vector<char16_t> units);
    // Whether every pattern is one unit: a unit is in it when it equals the value.
    bool IsExact() const noexcept;
    // Whether some pattern has an addend.
    bool HasAddends() const noexcept;
    // The first unit of the page of 256 units units that the class's first unit lies in.
    char16_t Page() const noexcept;
    // Whether the patterns may be compared on units taken as bytes as their offsets from base,
    // the first unit of a page (see the .cpp).
    bool ComparesAsBytesIn(char16_t base) const noexcept;
};

// The class of each unit of a needle, made once for all who ask (the choice of probes, the probes,
// the verification): each distinct unit's class is worked out once, since a long text pasted into
// the search box repeats few units many times.
class TNeedleClasses {
public:
    // Throws std::bad_alloc.
    TNeedleClasses(std::u16string_view foldedNeedle, const TLoweringTable& lowering);

    // The class of the needle's unit at offset.
    const TUnitClass& operator[](std::size_t offset) const noexcept { return FDistinct[FDistinctAt[offset]]; }
    // The classes of the needle's distinct units, and which of them the unit at offset has.
    const std::vector<TUnitClass>& Distinct() const noexcept { return FDistinct; }
    std::size_t DistinctAt(std::size_t offset) const noexcept { return FDistinctAt[offset]; }

private:
    std::vector<TUnitClass> FDistinct;
    std::vector<std::size_t> FDistinctAt;
};
