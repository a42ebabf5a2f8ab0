#include "ProbeChoice.h"

#include "Tuning.h"
#include "UnitClass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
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
// masks.
auto CostOf(const TUnitClass& unitClass) {
    return std::tuple(unitClass.Count, !unitClass.ComparesAsBytesIn(unitClass.Page()), unitClass.HasAddends(),
                      !unitClass.IsExact());
}

using TCost = decltype(CostOf(TUnitClass{}));

// Each unit's cost is worked out once, however often the needle repeats it: working it out takes
// the unit's class through every offset of its page, and a long text pasted into the search box
// repeats few units many times.
std::vector<TCost> CostsOfUnits(std::u16string_view foldedNeedle, const TLoweringTable& lowering) {
    std::unordered_map<char16_t, TCost> known;
    std::vector<TCost> costs;
    costs.reserve(foldedNeedle.size());
    for (const char16_t unit : foldedNeedle) {
        const auto [at, isNew] = known.try_emplace(unit);
        if (isNew)
            at->second = CostOf(TUnitClass::Of(lowering.UnitsLoweringTo(unit)));
        costs.push_back(at->second);
    }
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

TProbeOffsets ChooseProbes(std::u16string_view foldedNeedle, const TLoweringTable& lowering) {
    const std::vector<TCost> costs = CostsOfUnits(foldedNeedle, lowering);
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
