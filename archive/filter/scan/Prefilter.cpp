#include "Prefilter.h"

#include "ProbeChoice.h"
#include "UnitClass.h"

#include <algorithm>

namespace {

// Whether probes of the offsets given, on bytes from base, are taken as bytes once (see
// TProbes::BytesOnce).
bool TakenAsBytesOnce(bool asBytes, char16_t base, int count, const std::size_t* offsets) {
    return asBytes &&
           (base != 0 || (count >= Tuning::BytesOnceFrom && offsets[count - 1] - offsets[0] < UnitsPerChunk));
}

// The probes at offsets of foldedNeedle, in vector form; inVectors tells whether every class has
// few enough patterns for the vector kernels. No class is empty: a folded needle's unit is what
// some unit folds to.
struct TProbesOf {
    TProbes Probes;
    bool InVectors = true;
};

TProbesOf ProbesAt(std::u16string_view foldedNeedle, const TNeedleClasses& classes, const std::size_t* offsets,
                   int count) {
    TProbesOf made;
    TProbes& probes = made.Probes;
    int mostPatterns = 0;
    bool exact = true;
    bool addends = false;
    // The page of the first probe's units, which every class compared on bytes lies in.
    const char16_t base = classes[offsets[0]].Page();
    probes.AsBytes = base == 0 || (count >= Tuning::BytesFromBaseFrom &&
                                   offsets[count - 1] - offsets[0] < Tuning::BytesFromBaseReach);
    probes.Count = count;
    for (int k = 0; k < count; ++k) {
        probes.Offsets[k] = offsets[k];
        probes.Lowered[k] = foldedNeedle[offsets[k]];
        const TUnitClass& unitClass = classes[offsets[k]];
        made.InVectors &= unitClass.Count >= 1 && unitClass.Count <= TUnitClass::Most;
        probes.AsBytes &= unitClass.ComparesAsBytesIn(base);
        exact &= unitClass.IsExact();
        addends |= unitClass.HasAddends();
        mostPatterns = std::max(mostPatterns, unitClass.Count);
        for (int i = 0; i < TProbes::MostPatterns; ++i) {
            const auto pattern = static_cast<std::size_t>(std::min(i, std::max(unitClass.Count, 1) - 1));
            probes.Addends[k][i] = unitClass.Addends[pattern];
            probes.Masks[k][i] = unitClass.Masks[pattern];
            probes.Values[k][i] = unitClass.Values[pattern];
        }
    }
    probes.Base = probes.AsBytes ? base : 0;
    probes.BytesOnce = TakenAsBytesOnce(probes.AsBytes, probes.Base, count, offsets);
    probes.Patterns = mostPatterns <= 2 ? std::max(mostPatterns, 1) : TProbes::MostPatterns;
    probes.Form = exact ? TPatternForm::Exact : addends ? TPatternForm::Shifted : TPatternForm::Masked;
    return made;
}

} // namespace

TPrefilter::TPrefilter(std::u16string_view foldedNeedle, const TNeedleClasses& classes, const TLoweringTable& lowering,
                       TScanPath path)
    : FLower(lowering.Data()) {
    const TProbeOffsets chosen = ChooseProbes(classes, foldedNeedle.size());
    std::size_t offsets[TProbes::Most];
    for (int k = 0; k < chosen.Count(); ++k)
        offsets[k] = chosen[k];
    const TProbesOf probes = ProbesAt(foldedNeedle, classes, offsets, chosen.Count());
    FProbes = probes.Probes;
    if (probes.InVectors)
        FProbesKernels = KernelsFor(FProbes, path);
    FCandidatesAreMatches = static_cast<std::size_t>(chosen.Count()) == foldedNeedle.size();
    if (path != TScanPath::Portable && probes.InVectors && !FCandidatesAreMatches)
        PrepareWhole(foldedNeedle, classes, path);
}

TPrefilter::TKernels TPrefilter::KernelsFor(const TProbes& probes, TScanPath path) noexcept {
    TKernels kernels{};
    if (path == TScanPath::Avx2)
        kernels[0] = Avx2Kernel(probes);
    if (path != TScanPath::Portable)
        kernels[1] = Sse2Kernel(probes);
    return kernels;
}

// Every unit of the needle as a probe, where the vector kernels can take them all.
void TPrefilter::PrepareWhole(std::u16string_view foldedNeedle, const TNeedleClasses& classes, TScanPath path) {
    if (foldedNeedle.size() > static_cast<std::size_t>(TProbes::Most))
        return;
    std::size_t offsets[TProbes::Most];
    for (std::size_t offset = 0; offset < foldedNeedle.size(); ++offset)
        offsets[offset] = offset;
    const TProbesOf whole = ProbesAt(foldedNeedle, classes, offsets, static_cast<int>(foldedNeedle.size()));
    // Only where the other units cost no more to compare than the probes do, as the weighing of the
    // two ways (TNameScan::ComparesWhole) takes them to; or, on text taken as bytes once, where they need
    // a dearer form only, which the weighing counts as more probes.
    const bool asCheap = whole.Probes.Patterns <= FProbes.Patterns && whole.Probes.AsBytes == FProbes.AsBytes &&
                         whole.Probes.Form <= FProbes.Form;
    const bool dearerFormOnBytes = whole.Probes.Patterns == FProbes.Patterns && whole.Probes.BytesOnce &&
                                   FProbes.BytesOnce && whole.Probes.Form > FProbes.Form;
    if (!whole.InVectors || !(asCheap || dearerFormOnBytes))
        return;
    FWhole = whole.Probes;
    FWholeKernels = KernelsFor(FWhole, path);
    FWholeBeyondProbes = static_cast<std::size_t>(FWhole.Count - FProbes.Count);
    if (dearerFormOnBytes) {
        const auto steps = [](TPatternForm form) {
            return form == TPatternForm::Exact    ? Tuning::ExactSteps
                   : form == TPatternForm::Masked ? Tuning::MaskedSteps
                                                  : Tuning::ShiftedSteps;
        };
        const int probeSteps = steps(FProbes.Form);
        const int beyond = FWhole.Count * steps(FWhole.Form) - FProbes.Count * probeSteps;
        FWholeBeyondProbes = static_cast<std::size_t>((beyond + probeSteps - 1) / probeSteps);
    }
}

void TPrefilter::Run(const char16_t* text, std::size_t readable, std::size_t fromChunk, std::size_t toChunk,
                     std::uint16_t* candidates, bool whole) const noexcept {
    const TProbes& probes = whole ? FWhole : FProbes;
    std::size_t chunk = fromChunk;
    for (const TPrefilterKernel kernel : whole ? FWholeKernels : FProbesKernels)
        if (kernel != nullptr)
            chunk = kernel({text, chunk, toChunk, readable, candidates}, probes);
    // What the vectors leave: chunks near the end of what may be read, or classes of many patterns.
    PrefilterPortable({text, chunk, toChunk, readable, candidates}, probes, FLower);
}
