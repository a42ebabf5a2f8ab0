#pragma once

#include <array>
#include <vector>

// The units that lower to one unit of a search text, as pairs of a mask and a value: a unit u is
// in the class when (u | mask) == value. Two units that differ in one bit (a capital and its small
// letter, mostly) share a pair, so that a class is compared on many units at once in a few steps.
struct TUnitClass {
    static constexpr int Most = 4; // a class of more pairs is compared unit by unit
    std::array<char16_t, Most> Masks{};
    std::array<char16_t, Most> Values{};
    int Count = 0; // Most + 1 for any class of more pairs than Most

    // The class of units, pairing those that differ in one bit.
    static TUnitClass Of(std::vector<char16_t> units);
    // Whether the pairs may be compared on units narrowed to bytes (see the .cpp).
    bool ComparesAsBytes() const noexcept;
};
