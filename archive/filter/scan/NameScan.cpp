#include "NameScan.h"

#include "Tuning.h"

// The scan goes in two passes over a window of the names' text. The first, the prefilter's, sets a
// candidate bit where the needle may start. The second takes the window's names one by one and
// asks whether a candidate lies inside each, without a branch on the answer; where the needle has
// units that the probes did not compare, the names with a candidate go through verification before
// the window grows, while their text is still near. Where most names of a growth had a candidate
// (a folder or an ending that every name shares), verifying them one by one costs more than a pass
// that compares every unit of the needle, and the next growth's prefilter takes the whole needle
// (up to Tuning::MostWholeProbes units): its candidates are matches.

namespace {

std::u16string_view UnitsOf(QStringView text) {
    return {reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(text.size())};
}

} // namespace

TNameScan::TNameScan(QStringView foldedNeedle, const TLoweringTable& lowering, TScanPath path)
    : TNameScan(UnitsOf(foldedNeedle), TNeedleClasses(UnitsOf(foldedNeedle), lowering), lowering, path) {}

TNameScan::TNameScan(std::u16string_view foldedNeedle, const TNeedleClasses& classes, const TLoweringTable& lowering,
                     TScanPath path)
    : FLength(foldedNeedle.size()), FPrefilter(foldedNeedle, classes, lowering, path),
      FVerifier(foldedNeedle, classes, lowering, path, !FPrefilter.CandidatesAreMatches()) {}

// The second pass, for a name that the window holds, at least as long as the needle:
// whether a candidate lies where the needle would fit in the name. Where every unit of the needle
// is a probe, a candidate is a match.
inline bool TNameScan::HasCandidate(const TScanWindow& window, TNameRef name) const noexcept {
    const auto start = static_cast<std::size_t>(name.Start - window.Start);
    // A candidate must leave the needle room inside the name.
    return window.Candidates.Any(start, start + name.Length - FLength + 1);
}

// Whether the whole needle lies at one of the candidates of a name that has one. Most such names
// hold the needle at their first candidate: the others are looked for only where it does not,
// which costs less than asking every name whether it has more. A long needle is searched for in
// the name's text from its first candidate on, in time linear in the name's length.
inline bool TNameScan::NeedleAtACandidate(const TScanWindow& window, TNameRef name) const noexcept {
    const auto start = static_cast<std::size_t>(name.Start - window.Start);
    const std::size_t end = start + name.Length - FLength + 1;
    const std::size_t first = window.Candidates.First(start);
    if (FVerifier.SearchesNames())
        return FVerifier.NeedleIn(window.Text + first, start + name.Length - first);
    if (FVerifier.NeedleAt(window.Text + first, window.Readable - first))
        return true;
    const auto needleAt = [&](std::size_t at) { return FVerifier.NeedleAt(window.Text + at, window.Readable - at); };
    return first + 1 < end && window.Candidates.Visit(first + 1, end, needleAt);
}

// Whether the window's next growth compares the whole needle, judged from the last: when its names
// had so many candidates that verifying them one by one costs more than comparing the needle's
// other units at every unit of the growth's text. Where candidates are many, the next names are
// likely to have them too: names of one folder lie together.
inline bool TNameScan::ComparesWhole(std::size_t candidates, std::size_t grownUnits) const noexcept {
    const std::size_t unitsPerVerification =
        FPrefilter.WholeBytesOnce() ? Tuning::UnitsPerVerificationBytesOnce : Tuning::UnitsPerVerification;
    return FPrefilter.ComparesWhole() &&
           candidates * unitsPerVerification >= grownUnits * FPrefilter.WholeBeyondProbes();
}

// Keeps, of the entries [from, to) whose names have a candidate in the window, those whose names
// hold the whole needle; returns the end of those kept.
PFileData* TNameScan::Verify(const TFileDataArray& files, const TScanWindow& window, PFileData* from,
                             PFileData* to) const noexcept {
    PFileData* out = from;
    for (const PFileData* at = from; at < to; ++at) {
        *out = *at;
        out += NeedleAtACandidate(window, files.NameRef(*at));
    }
    return out;
}

void TNameScan::Filter(const TFileDataArray& files, TFilterList& view) const {
    view.resize(files.Count());
    const auto everyEntry = [](std::size_t i) { return static_cast<PFileData>(i); };
    view.resize(Keep(files, files.Count(), everyEntry, view.data()));
}

void TNameScan::Narrow(const TFileDataArray& files, TFilterList& view) const {
    using Tuning::EntryAhead, Tuning::TextAhead;
    const TNameStore& names = files.Names();
    const PFileData* const entries = view.data();
    const std::size_t count = view.size();
    const auto viewEntry = [&](std::size_t i) {
        if (i + EntryAhead < count)
            __builtin_prefetch(files.NameRefs() + entries[i + EntryAhead]);
        if (i + TextAhead < count) {
            const TNameRef ahead = files.NameRef(entries[i + TextAhead]);
            const char* text = reinterpret_cast<const char*>(names.Units(ahead));
            for (std::size_t line = 0; line < ahead.Length * sizeof(char16_t) + 64; line += 64)
                __builtin_prefetch(text + line);
        }
        return entries[i];
    };
    view.resize(Keep(files, count, viewEntry, view.data()));
}

// Writes to out, in order, the entries whose names contain the needle, of the count entries that
// entryAt(i) gives in increasing order; returns how many. out may be where the entries come from:
// an entry is written no further than where it was read. entryAt asks the processor for what it
// knows lies ahead; the names of every entry lie in order, and the processor finds their text itself.
template <class F>
std::size_t TNameScan::Keep(const TFileDataArray& files, std::size_t count, F entryAt, PFileData* out) const {
    return FPrefilter.CandidatesAreMatches() ? Keep<false>(files, count, entryAt, out)
                                             : Keep<true>(files, count, entryAt, out);
}

template <bool NeedsVerification, class F>
std::size_t TNameScan::Keep(const TFileDataArray& files, std::size_t count, F entryAt, PFileData* out) const {
    const TNameStore& names = files.Names();
    PFileData* const first = out;
    // The entries whose names have a candidate and await verification, up to the window's next
    // growth: whether a name has one is not branched on, since names hold the needle or not at
    // random, and the few that have one are verified after. Where the window's last growth
    // compared the whole needle, its candidates are matches, and none await.
    PFileData* unverified = out;
    bool whole = false;
    TScanWindow window;
    for (std::size_t i = 0; i < count; ++i) {
        const PFileData entry = entryAt(i);
        const TNameRef name = files.NameRef(entry);
        // Written whether kept or not, and passed over when not.
        *out = entry;
        // A name folds to as many units as it has: one shorter than the needle cannot hold it, and
        // its text is not prefiltered at all (a long text pasted into the search box).
        if (name.Length < FLength)
            continue;
        if (!window.Holds(name)) [[unlikely]] {
            if (NeedsVerification) {
                const auto candidates = static_cast<std::size_t>(out - unverified);
                if (!whole)
                    out = Verify(files, window, unverified, out);
                unverified = out;
                *out = entry;
                whole = ComparesWhole(candidates, window.Grown);
            }
            window.Cover(names, name, FPrefilter, NeedsVerification && whole);
        }
        out += HasCandidate(window, name);
    }
    if (NeedsVerification && !whole)
        out = Verify(files, window, unverified, out);
    return static_cast<std::size_t>(out - first);
}
