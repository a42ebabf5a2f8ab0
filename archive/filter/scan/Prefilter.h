#pragma once

#include "ScanPath.h"
#include "PrefilterKernels.h"
#include "TLoweringTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first pass of a search over names' text: marks, one bit a unit, where a needle may start,
// judged by its anchors: up to three of its units, those cheapest to compare and spread over it
// (see the .cpp). A unit is marked when, at each anchor's offset from it, the text has a plain unit
// that lowers to the needle's unit at that offset. It runs straight through the text, without a
// branch on what it finds.
class TStartMarker {
public:
    // foldedNeedle must not be empty; lowering must outlive the marker.
    TStartMarker(std::u16string_view foldedNeedle, const TLoweringTable& lowering, TScanPath path);

    // Whether no plain unit lowers to some anchor: then no plain name can hold the needle.
    bool MissesEverySimpleName() const noexcept { return FMissesEverySimpleName; }
    // Whether every unit of the needle is an anchor: then a mark is where the needle is. Otherwise
    // a mark is where the needle may be, and the units that are not anchors are still to check.
    bool MarksAreMatches() const noexcept { return FMarksAreMatches; }

    // Marks steps [fromStep, toStep) of text, of which readable units may be read: bit i of
    // steps[s] for the unit at s * UnitsPerStep + i. A unit whose last anchor lies past what may
    // be read is not marked. The marks do not depend on where a pass starts or ends.
    void Mark(const char16_t* text, std::size_t readable, std::size_t fromStep, std::size_t toStep,
              std::uint16_t* steps) const noexcept;

private:
    std::uint16_t MarkStep(const char16_t* text, std::size_t readable, std::size_t step) const noexcept;

    TMarkAnchors FAnchors;
    char16_t FLowered[TMarkAnchors::Most] = {}; // the needle's unit at each anchor
    const char16_t* FLower;                     // the lowering's table
    TScanPath FPath;
    bool FInVectors = false; // every anchor's class has few enough pairs to be compared in vectors
    bool FMissesEverySimpleName = false;
    bool FMarksAreMatches = false;
};
