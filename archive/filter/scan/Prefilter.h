#pragma once

#include "PrefilterKernels.h"
#include "ProbeChoice.h"
#include "ScanPath.h"
#include "TLoweringTable.h"
#include "UnitClass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The first pass of the scan over names' text: sets a candidate bit for each unit where the needle
// may start, judged by its probe units (see ChooseProbes): a unit is a candidate when, at each
// probe's offset from it, the text has a unit that folds to the needle's unit there. It
// runs straight through the text, without a branch on what it finds, on the kernel of the path it
// was made for.
class TPrefilter {
public:
    // foldedNeedle must not be empty, and classes its units' classes under lowering, which must
    // outlive the prefilter.
    TPrefilter(std::u16string_view foldedNeedle, const TNeedleClasses& classes, const TLoweringTable& lowering,
               TScanPath path);

    // Whether every unit of the needle is a probe: then a candidate is a match. Otherwise a
    // candidate is where the needle may be, and the units that are not probes await verification.
    bool CandidatesAreMatches() const noexcept { return FCandidatesAreMatches; }

    // Sets the candidate bits of chunks [fromChunk, toChunk) of text, of which readable units may be
    // read: bit i of candidates[c] for the unit at c * UnitsPerChunk + i. The bits do not depend on
    // where a pass starts or ends. Where whole (only where ComparesWhole), every unit of the needle
    // is a probe: then the candidates are matches.
    void Run(const char16_t* text, std::size_t readable, std::size_t fromChunk, std::size_t toChunk,
             std::uint16_t* candidates, bool whole = false) const noexcept;

    // Whether Run can compare every unit of the needle on the vector kernels where its chosen
    // probes are not all of them; what that costs beyond the probes, counted in probes of theirs;
    // and whether it reads the text taken as bytes once (see TProbes::BytesOnce).
    bool ComparesWhole() const noexcept { return FWhole.Count != 0; }
    std::size_t WholeBeyondProbes() const noexcept { return FWholeBeyondProbes; }
    bool WholeBytesOnce() const noexcept { return FWhole.BytesOnce; }

private:
    void PrepareWhole(std::u16string_view foldedNeedle, const TNeedleClasses& classes, TScanPath path);

    // The vector kernels a set of probes runs on, chosen once, widest first: each takes the chunks
    // the one before leaves, and the portable kernel what they all leave. None where the path has
    // no vectors or the probes' classes too many patterns for them.
    using TKernels = std::array<TPrefilterKernel, 2>;
    static TKernels KernelsFor(const TProbes& probes, TScanPath path) noexcept;

    TProbes FProbes;
    TKernels FProbesKernels{};
    TProbes FWhole; // every unit of the needle, or none (Count 0)
    TKernels FWholeKernels{};
    std::size_t FWholeBeyondProbes = 0;
    const char16_t* FLower; // the lowering table
    bool FCandidatesAreMatches = false;
};
