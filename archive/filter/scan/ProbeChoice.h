#pragma once

#include "PrefilterKernels.h"
#include "UnitClass.h"

#include <cstddef>

// The offsets of a needle's probe units, up to TProbes::Most, in increasing order.
class TProbeOffsets {
public:
    int Count() const noexcept { return FCount; }
    std::size_t operator[](int k) const noexcept { return FOffsets[k]; }
    void Add(std::size_t offset) noexcept;
    bool Holds(std::size_t offset) const noexcept;
    // How far offset lies from the nearest probe; as far as can be when there is none.
    std::size_t DistanceTo(std::size_t offset) const noexcept;
    // The same offsets, in increasing order, of a needle of length units.
    TProbeOffsets InOrder(std::size_t length) const noexcept;

private:
    std::size_t FOffsets[TProbes::Most] = {};
    int FCount = 0;
};

// The units of a needle of length units (not empty) that the prefilter compares, chosen as the
// units whose classes cost least to compare (every probe is compared the way the dearest one
// needs), spread over the needle: the three cheapest units, or the two cheapest where a third
// would cost more than both. Among units of the same cost, each next one lies as far as it can
// from those taken, the first from the start, since a needle is told apart by probes spread over
// it.
TProbeOffsets ChooseProbes(const TNeedleClasses& classes, std::size_t length);
