#pragma once

#include <cstddef>
#include <cstdint>

// The vector loops of the marking pass (see StartMarking.h), one per instruction set. Each is
// compiled for its own set, so what they take is plain data, and they share no inline code with
// the rest of the program: an inline function compiled for a wider set could be the copy that
// the linker keeps for every caller.

// The marks of a step's units make one 16-bit element.
constexpr std::size_t UnitsPerStep = 16;

// How much of a pair's test ((unit + addend) | mask) == value the anchors' classes need.
enum class TPairForm {
    Exact,   // no addends and no masks: unit == value
    Masked,  // no addends: (unit | mask) == value
    Shifted, // the whole test
};

// The anchors of a needle in vector form: for each, its offset from a start and its class's pairs
// (see TUnitClass), the last pair repeated up to Pairs.
struct TMarkAnchors {
    static constexpr int Most = 3;
    static constexpr int MostPairs = 4;
    int Count = 0; // 1 to Most, in increasing order of offset: the last the furthest
    int Pairs = 1; // 1, 2 or MostPairs
    TPairForm Form = TPairForm::Shifted;
    bool AsBytes = false; // every class may be compared on units narrowed to bytes (never Shifted)
    std::size_t Offsets[Most] = {};
    char16_t Addends[Most][MostPairs] = {};
    char16_t Masks[Most][MostPairs] = {};
    char16_t Values[Most][MostPairs] = {};
};

// The steps of a text to mark, sixteen units a step, and how much of it may be read.
struct TStepsToMark {
    const char16_t* Text;
    std::size_t From;     // the first step
    std::size_t To;       // past the last
    std::size_t Readable; // units of Text that may be read
    std::uint16_t* Marks; // one bit a unit, a step an element
};

// Mark the steps from m.From on, as long as a whole vector's last anchor can be read and up to
// m.To; return the step they stopped at. MarkSteps128 is built where the compiler targets SSE2,
// MarkSteps256 on x86, and needs a processor with AVX2.
std::size_t MarkSteps128(const TStepsToMark& m, const TMarkAnchors& anchors) noexcept;
std::size_t MarkSteps256(const TStepsToMark& m, const TMarkAnchors& anchors) noexcept;
