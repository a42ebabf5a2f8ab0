#include "ProbeChoice.h"

#include "Tuning.h"
#include "UnitClass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

void TProbeOffsets::Add(std::size_t offset) noexcept {
    if (FCount < TProbes::Most)
        FOffsets[FCount++] = offset;
}

bool TProbeOffsets::Holds(std::size_t offset) const noexcept {
    return std::find(FOffsets, FOffsets + FCount, offset) != FOffsets + FCount;
}

std::size_t TProbeOffsets::DistanceTo(std::size_t offset) const noexcept {
    std::size_t nearest = SIZE_MAX;
    for (int k = 0; k < FCount; ++k)
        nearest = std::min(nearest, offset > FOffsets[k] ? offset - FOffsets[k] : FOffsets[k] - offset);
    return nearest;
}

TProbeOffsets TProbeOffsets::InOrder(std::size_t length) const noexcept {
    TProbeOffsets ordered;
    for (std::size_t offset = 0; offset < length; ++offset)
        if (Holds(offset))
            ordered.Add(offset);
    return ordered;
}

namespace {

// What comparing a class costs the prefilter's kernels, which compare every probe the way the
// dearest one needs: more patterns, then units that cannot be taken as bytes, then addends, then
// masks. One number, so that costs compare in one step: each long needle's units are compared
// with the dearest probe's several times over.
using TCost = std::uint32_t;

TCost CostOf(const TUnitClass& unitClass) {
    return static_cast<TCost>(unitClass.Count) << 3 |
           static_cast<TCost>(!unitClass.ComparesAsBytesIn(unitClass.Page())) << 2 |
           static_cast<TCost>(unitClass.HasAddends()) << 1 | static_cast<TCost>(!unitClass.IsExact());
}

// Each distinct unit's cost is worked out once, however often the needle repeats it.
std::vector<TCost> CostsOfUnits(const TNeedleClasses& classes, std::size_t length) {
    std::vector<TCost> distinctCosts;
    distinctCosts.reserve(classes.Distinct().size());
    for (const TUnitClass& unitClass : classes.Distinct())
        distinctCosts.push_back(CostOf(unitClass));
    std::vector<TCost> costs;
    costs.reserve(length);
    for (std::size_t offset = 0; offset < length; ++offset)
        costs.push_back(distinctCosts[classes.DistinctAt(offset)]);
    return costs;
}

// How many probes a needle of units that cost what costs says has, and the cost of the dearest.
std::pair<std::size_t, TCost> ProbesWanted(std::vector<TCost> costs) {
    std::size_t wanted = std::min<std::size_t>(costs.size(), Tuning::ChosenProbes);
    // Only the cheapest few are asked for.
    std::partial_sort(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(wanted), costs.end());
    if (wanted == 3 && costs[2] > costs[1])
        wanted = 2;
    return {wanted, costs[wanted - 1]};
}

} // namespace

TProbeOffsets ChooseProbes(const TNeedleClasses& classes, std::size_t length) {
    const std::vector<TCost> costs = CostsOfUnits(classes, length);
    const auto [wanted, dearest] = ProbesWanted(costs);
    TProbeOffsets probes;
    for (std::size_t offset = 0; offset < costs.size(); ++offset)
        if (costs[offset] < dearest)
            probes.Add(offset);
    while (static_cast<std::size_t>(probes.Count()) < wanted) {
        std::optional<std::size_t> farthest;
        for (std::size_t offset = 0; offset < costs.size(); ++offset)
            if (costs[offset] == dearest && !probes.Holds(offset) &&
                (!farthest || probes.DistanceTo(offset) > probes.DistanceTo(*farthest)))
                farthest = offset;
        probes.Add(*farthest);
    }
    return probes.InOrder(costs.size());
}
