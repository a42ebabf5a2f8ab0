#pragma once

#include "Tuning.h"

#include <cstddef>
#include <cstdint>

// The prefilter's kernels (see Prefilter.h), one per path: the portable one, unit by unit, and one
// per instruction set. Each vector kernel is compiled for its own set, so what they take is bare
// data, and they share no inline code with the rest of the program: an inline function compiled
// for a wider set could be the copy that the linker keeps for every caller.

// The text is taken a chunk at a time, and the candidate bits of a chunk's units make one 16-bit
// element.
constexpr std::size_t UnitsPerChunk = 16;

// How much of a pattern's test ((unit + addend) | mask) == value the probes' classes need.
enum class TPatternForm {
    Exact,   // no addends and no masks: unit == value
    Masked,  // no addends: (unit | mask) == value
    Shifted, // the whole test
};

// The probes of a needle: for each, its offset from a candidate, the needle's unit there, and in
// vector form its class's patterns (see TUnitClass), the last pattern repeated up to Patterns.
struct TProbes {
    static constexpr int Most = Tuning::MostWholeProbes;
    static constexpr int MostPatterns = Tuning::MostPatterns;
    int Count = 0;    // 1 to Most, in increasing order of offset: the last the furthest
    int Patterns = 1; // 1, 2 or MostPatterns
    TPatternForm Form = TPatternForm::Shifted;
    // Every class may be compared on units taken as bytes as their offsets from Base, the first
    // unit of a page of 256 units (see TUnitClass::ComparesAsBytesIn). Where Base is not 0, the probes are
    // at least Tuning::BytesFromBaseFrom and lie less than Tuning::BytesFromBaseReach units after the
    // first.
    bool AsBytes = false;
    char16_t Base = 0;
    // Whether the vector kernels take the text as bytes once for all the probes: where they take it from a
    // base, and from Tuning::BytesOnceFrom probes that lie within a chunk of each other where they
    // take it as it is.
    bool BytesOnce = false;
    std::size_t Offsets[Most] = {};
    char16_t Lowered[Most] = {};
    char16_t Addends[Most][MostPatterns] = {};
    char16_t Masks[Most][MostPatterns] = {};
    char16_t Values[Most][MostPatterns] = {};
};

// The chunks of a text to take, and how much of it may be read.
struct TChunks {
    const char16_t* Text;
    std::size_t From;          // the first chunk
    std::size_t To;            // past the last
    std::size_t Readable;      // units of Text that may be read
    std::uint16_t* Candidates; // one bit a unit, a chunk an element
};

// Each kernel sets the candidate bits of the chunks from c.From on, up to c.To, and returns the
// chunk it stopped at: a unit is a candidate when the text has, at each probe's offset from it, a
// unit that folds to the probe's unit. A unit whose last probe lies past what may be read
// is no candidate.
//
// PrefilterPortable takes every chunk, through the lowering table. The vector kernels stop where a
// whole vector's last probe cannot be read, and take only probes whose classes have at most
// MostPatterns patterns; each is chosen once for its probes, by Sse2Kernel where the compiler
// targets SSE2, and by Avx2Kernel on x86, for a processor with AVX2 (null where not built).
using TPrefilterKernel = std::size_t (*)(const TChunks& c, const TProbes& probes) noexcept;
std::size_t PrefilterPortable(const TChunks& c, const TProbes& probes, const char16_t* lowerTable) noexcept;
TPrefilterKernel Sse2Kernel(const TProbes& probes) noexcept;
TPrefilterKernel Avx2Kernel(const TProbes& probes) noexcept;
