#include "Prefilter.h"

#include "UnitClass.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// What comparing a class costs the marking loop, which compares every anchor the way the dearest
// one needs: more pairs, then units that cannot be narrowed to bytes, then addends, then masks. An
// empty class costs nothing: no plain name can hold the text, and none is marked at all.
auto CostOf(const TUnitClass& unitClass) {
    return std::tuple(unitClass.Count, !unitClass.ComparesAsBytes(), unitClass.HasAddends(), !unitClass.IsExact());
}

// The offsets of a search text's anchors, up to TMarkAnchors::Most.
class TAnchorOffsets {
public:
    int Count() const noexcept { return FCount; }
    std::size_t operator[](int k) const noexcept { return FOffsets[k]; }
    void Add(std::size_t offset) noexcept {
        if (FCount < TMarkAnchors::Most)
            FOffsets[FCount++] = offset;
    }
    bool Holds(std::size_t offset) const noexcept {
        return std::find(FOffsets, FOffsets + FCount, offset) != FOffsets + FCount;
    }
    // How far offset lies from the nearest anchor; as far as can be when there is none.
    std::size_t DistanceTo(std::size_t offset) const noexcept {
        std::size_t nearest = SIZE_MAX;
        for (int k = 0; k < FCount; ++k)
            nearest = std::min(nearest, offset > FOffsets[k] ? offset - FOffsets[k] : FOffsets[k] - offset);
        return nearest;
    }
    // The same offsets, in increasing order, of a text of length units.
    TAnchorOffsets InOrder(std::size_t length) const noexcept {
        TAnchorOffsets ordered;
        for (std::size_t offset = 0; offset < length; ++offset)
            if (Holds(offset))
                ordered.Add(offset);
        return ordered;
    }

private:
    std::size_t FOffsets[TMarkAnchors::Most] = {};
    int FCount = 0;
};

using TCost = decltype(CostOf(TUnitClass{}));

std::vector<TCost> CostsOfUnits(std::u16string_view foldedNeedle, const TLoweringTable& lowering) {
    std::vector<TCost> costs;
    for (const char16_t unit : foldedNeedle)
        costs.push_back(CostOf(TUnitClass::Of(lowering.SimpleUnitsLoweringTo(unit))));
    return costs;
}

// How many anchors a text of units that cost what costs says has, and the cost of the dearest: the
// three cheapest units, or the two cheapest where a third would cost more than both (its unit is
// then left to the check after the marks).
std::pair<std::size_t, TCost> AnchorsWanted(std::vector<TCost> costs) {
    std::sort(costs.begin(), costs.end());
    std::size_t wanted = std::min<std::size_t>(costs.size(), TMarkAnchors::Most);
    if (wanted == 3 && costs[2] > costs[1])
        wanted = 2;
    return {wanted, costs[wanted - 1]};
}

// The units that a search text is marked by, in increasing order of offset. The marking loop
// compares every anchor the way the dearest one needs, so they are the units whose classes cost
// least to compare. Among units of the same cost, each next one lies as far as it can from those
// taken, the first from the start: a text is told apart by anchors spread over it. An empty class
// costs least of all: a unit that no plain unit lowers to is always an anchor, and then no name is
// marked.
TAnchorOffsets ChooseAnchors(std::u16string_view foldedNeedle, const TLoweringTable& lowering) {
    const std::vector<TCost> costs = CostsOfUnits(foldedNeedle, lowering);
    const auto [wanted, dearest] = AnchorsWanted(costs);
    TAnchorOffsets anchors;
    for (std::size_t offset = 0; offset < costs.size(); ++offset)
        if (costs[offset] < dearest)
            anchors.Add(offset);
    while (static_cast<std::size_t>(anchors.Count()) < wanted) {
        std::optional<std::size_t> farthest;
        for (std::size_t offset = 0; offset < costs.size(); ++offset)
            if (costs[offset] == dearest && !anchors.Holds(offset) &&
                (!farthest || anchors.DistanceTo(offset) > anchors.DistanceTo(*farthest)))
                farthest = offset;
        anchors.Add(*farthest);
    }
    return anchors.InOrder(costs.size());
}

} // namespace

TStartMarker::TStartMarker(std::u16string_view foldedNeedle, const TLoweringTable& lowering, TScanPath path)
    : FLower(lowering.Data()), FPath(path) {
    const TAnchorOffsets chosen = ChooseAnchors(foldedNeedle, lowering);
    const int count = chosen.Count();
    FMarksAreMatches = static_cast<std::size_t>(count) == foldedNeedle.size();

    int mostPairs = 0;
    bool exact = true;
    bool addends = false;
    FInVectors = true;
    FAnchors.AsBytes = true;
    FAnchors.Count = count;
    for (int k = 0; k < count; ++k) {
        FLowered[k] = foldedNeedle[chosen[k]];
        const TUnitClass unitClass = TUnitClass::Of(lowering.SimpleUnitsLoweringTo(FLowered[k]));
        FMissesEverySimpleName |= unitClass.Count == 0;
        FInVectors &= unitClass.Count >= 1 && unitClass.Count <= TUnitClass::Most;
        FAnchors.AsBytes &= unitClass.ComparesAsBytes();
        exact &= unitClass.IsExact();
        addends |= unitClass.HasAddends();
        mostPairs = std::max(mostPairs, unitClass.Count);
        FAnchors.Offsets[k] = chosen[k];
        for (int i = 0; i < TMarkAnchors::MostPairs; ++i) {
            const auto pair = static_cast<std::size_t>(std::min(i, std::max(unitClass.Count, 1) - 1));
            FAnchors.Addends[k][i] = unitClass.Addends[pair];
            FAnchors.Masks[k][i] = unitClass.Masks[pair];
            FAnchors.Values[k][i] = unitClass.Values[pair];
        }
    }
    FAnchors.Pairs = mostPairs <= 2 ? std::max(mostPairs, 1) : TMarkAnchors::MostPairs;
    FAnchors.Form = exact ? TPairForm::Exact : addends ? TPairForm::Shifted : TPairForm::Masked;
}

void TStartMarker::Mark(const char16_t* text, std::size_t readable, std::size_t fromStep, std::size_t toStep,
                        std::uint16_t* steps) const noexcept {
    std::size_t step = fromStep;
    if (FInVectors && FPath != TScanPath::Portable) {
#if defined(__x86_64__) || defined(__i386__)
        if (FPath == TScanPath::Avx2)
            step = MarkSteps256({text, step, toStep, readable, steps}, FAnchors);
#endif
#if defined(__SSE2__)
        step = MarkSteps128({text, step, toStep, readable, steps}, FAnchors);
#endif
    }
    // What the vectors leave: a step near the end of what may be read, or classes of many pairs.
    for (; step < toStep; ++step)
        steps[step] = MarkStep(text, readable, step);
}

std::uint16_t TStartMarker::MarkStep(const char16_t* text, std::size_t readable, std::size_t step) const noexcept {
    const std::size_t reach = FAnchors.Offsets[FAnchors.Count - 1];
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < UnitsPerStep; ++i) {
        const std::size_t at = step * UnitsPerStep + i;
        bool marked = at + reach < readable;
        for (int k = 0; marked && k < FAnchors.Count; ++k)
            marked = FLower[text[at + FAnchors.Offsets[k]]] == FLowered[k];
        bits |= static_cast<std::uint16_t>(marked << i);
    }
    return bits;
}
