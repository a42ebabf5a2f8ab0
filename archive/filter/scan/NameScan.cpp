#include "NameScan.h"

#include "UnitClass.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The scan goes in two passes over a stretch of the names' text. The first, TStartMarker's, marks
// where the needle may start. The second takes the stretch's names one by one and asks whether a
// mark lies inside each, without a branch on the answer; where the needle has units that the marks
// did not judge, the names marked are checked for them before the stretch's marks grow, while
// their text is still near. A stretch holds whole names, and is small enough for its marks to stay
// in the nearest cache. Its marks grow a little at a time, so that the processor is never long
// without text to read: a filter of every entry asks for the text a little ahead of the name it
// is at, and the names are checked while that text comes.

namespace {

constexpr std::size_t StretchUnits = std::size_t{1} << 16; // no name is longer
constexpr std::size_t StepsPerStretch = StretchUnits / UnitsPerStep;
// A stretch goes on over text between the names it holds up to this long: marking that much
// costs about what starting another stretch does.
constexpr std::uint64_t LongestGap = 64;
// A stretch's marks grow by at most this many units at a time: the text ahead that the
// processor has been asked for (ReadAheadUnits) covers the next growth while the names of this
// one are checked.
constexpr std::uint64_t GrowthUnits = 2048;
constexpr std::size_t ReadAheadUnits = 2 * GrowthUnits;
// One bit a unit of a stretch, sixteen to an element, read 64 at a time.
struct TMarks {
    std::array<std::uint16_t, StepsPerStretch + 4> Steps;

    std::uint64_t Word(std::size_t word) const noexcept {
        std::uint64_t bits;
        std::memcpy(&bits, Steps.data() + 4 * word, sizeof bits); // little-endian: unit order
        return bits;
    }

    // The marks of [from, to), to > from, as successive words; calls visit(unit) for each mark in
    // order until it returns true, and returns whether one did.
    template <class F>
    bool Visit(std::size_t from, std::size_t to, F visit) const noexcept {
        std::size_t word = from / 64;
        const std::size_t lastWord = (to - 1) / 64;
        std::uint64_t bits = Word(word) & (~std::uint64_t{0} << (from % 64));
        for (;;) {
            if (word == lastWord)
                bits &= ~std::uint64_t{0} >> (63 - (to - 1) % 64);
            for (; bits != 0; bits &= bits - 1)
                if (visit(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))))
                    return true;
            if (word == lastWord)
                return false;
            bits = Word(++word);
        }
    }

    // The first mark of [from, to), which holds one.
    std::size_t First(std::size_t from) const noexcept {
        std::size_t word = from / 64;
        std::uint64_t bits = Word(word) & (~std::uint64_t{0} << (from % 64));
        while (bits == 0)
            bits = Word(++word);
        return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }

    // Whether [from, to), to > from, holds a mark: for a range of two words at most, whatever
    // their marks, without a branch.
    bool Any(std::size_t from, std::size_t to) const noexcept {
        const std::size_t first = from / 64;
        const std::size_t last = (to - 1) / 64;
        if (last > first + 1)
            return Visit(from, to, [](std::size_t) { return true; });
        const std::uint64_t lowMask = ~std::uint64_t{0} << (from % 64);
        const std::uint64_t highMask = ~std::uint64_t{0} >> (63 - (to - 1) % 64);
        // One word: both masks on it. Two: each on its own.
        const std::uint64_t oneWord = -static_cast<std::uint64_t>(first == last);
        const std::uint64_t low = Word(first) & lowMask & (highMask | ~oneWord);
        const std::uint64_t high = Word(last) & highMask & ~oneWord;
        return (low | high) != 0;
    }
};

} // namespace

// The marks of the names' text at positions [Start, End) of the store, which may grow up to Limit;
// Text is the unit at Start, and Readable units from there may be read (up to the block's end).
struct TPlainNameSearch::TStretch {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    std::uint64_t Limit = 0;
    const char16_t* Text = nullptr;
    std::size_t Readable = 0;
    TMarks Starts;

    bool Holds(TNameRef name) const noexcept { return name.Start >= Start && name.Start + name.Length <= End; }
    // Whether marking on to name's end keeps the stretch whole: in the same block and no larger
    // than a stretch may be, over a gap short enough to be marked through.
    bool CanReach(TNameRef name) const noexcept {
        return name.Start >= Start && name.Start <= End + LongestGap && name.Start + name.Length <= Limit;
    }
};

TPlainNameSearch::TPlainNameSearch(QStringView foldedNeedle, const TLoweringTable& lowering, TScanPath path)
    : FNeedle(reinterpret_cast<const char16_t*>(foldedNeedle.data())),
      FLength(static_cast<std::size_t>(foldedNeedle.size())), FLower(lowering.Data()),
      FMarker(std::u16string_view(FNeedle, FLength), lowering, path) {
#if defined(__SSE2__)
    if (!FMarker.MarksAreMatches() && path != TScanPath::Portable)
        PairUnits(lowering);
#endif
}

// Where every unit of the needle has a class of a few pairs, keeps them for MatchesAt: pair by
// pair, each as long as the needle padded to whole vectors, a unit of fewer pairs repeating its
// last.
void TPlainNameSearch::PairUnits(const TLoweringTable& lowering) {
    constexpr std::size_t UnitsAtOnce = 8;
    const std::size_t padded = (FLength + UnitsAtOnce - 1) / UnitsAtOnce * UnitsAtOnce;
    std::vector<TUnitClass> classes;
    int pairs = 1;
    for (std::size_t i = 0; i < FLength; ++i) {
        classes.push_back(TUnitClass::Of(lowering.SimpleUnitsLoweringTo(FNeedle[i])));
        if (classes.back().Count == 0 || classes.back().Count > TUnitClass::Most)
            return;
        pairs = std::max(pairs, classes.back().Count);
    }
    // Every unit past the needle is in the pair (0, 0xFFFF, 0xFFFF).
    const std::size_t size = static_cast<std::size_t>(pairs) * padded;
    std::vector<char16_t> addends(size, 0);
    std::vector<char16_t> masks(size, 0xFFFF);
    std::vector<char16_t> values(size, 0xFFFF);
    for (int pair = 0; pair < pairs; ++pair)
        for (std::size_t i = 0; i < FLength; ++i) {
            const TUnitClass& unitClass = classes[i];
            const int own = std::min(pair, unitClass.Count - 1);
            const std::size_t at = static_cast<std::size_t>(pair) * padded + i;
            addends[at] = unitClass.Addends[static_cast<std::size_t>(own)];
            masks[at] = unitClass.Masks[static_cast<std::size_t>(own)];
            values[at] = unitClass.Values[static_cast<std::size_t>(own)];
        }
    FPadded = padded;
    FAddends = std::move(addends);
    FMasks = std::move(masks);
    FValues = std::move(values);
}

// Whether the needle lies at text, a start that the marks took.
inline bool TPlainNameSearch::MatchesAt(const char16_t* text, std::size_t readable) const noexcept {
#if defined(__SSE2__)
    if (!FMasks.empty() && FPadded <= readable) {
        __m128i equal = _mm_set1_epi8(-1);
        for (std::size_t i = 0; i < FPadded; i += 8) {
            const auto load = [](const char16_t* units) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
            };
            const __m128i units = load(text + i);
            __m128i inClass = _mm_setzero_si128();
            for (std::size_t at = i; at < FMasks.size(); at += FPadded) {
                const __m128i shifted = _mm_add_epi16(units, load(FAddends.data() + at));
                inClass = _mm_or_si128(inClass, _mm_cmpeq_epi16(_mm_or_si128(shifted, load(FMasks.data() + at)),
                                                                load(FValues.data() + at)));
            }
            equal = _mm_and_si128(equal, inClass);
        }
        return _mm_movemask_epi8(equal) == 0xFFFF;
    }
#else
    (void)readable;
#endif
    for (std::size_t i = 0; i < FLength; ++i)
        if (FLower[text[i]] != FNeedle[i])
            return false;
    return true;
}

// The second pass, for a plain name that the stretch holds: whether a mark lies where the needle
// would fit in the name. Where every unit of the needle is an anchor of the marks, a mark is a
// match.
inline bool TPlainNameSearch::Marked(const TStretch& stretch, TNameRef name) const noexcept {
    if (name.Length < FLength)
        return false;
    const auto start = static_cast<std::size_t>(name.Start - stretch.Start);
    // A start must leave the needle room inside the name.
    return stretch.Starts.Any(start, start + name.Length - FLength + 1);
}

// Whether the whole needle lies at one of the marks in a marked name. Most marked names
// hold one mark, and whether the needle lies at it is taken without a branch on it.
inline bool TPlainNameSearch::NeedleAtAMark(const TStretch& stretch, TNameRef name) const noexcept {
    const auto start = static_cast<std::size_t>(name.Start - stretch.Start);
    const std::size_t end = start + name.Length - FLength + 1;
    const std::size_t first = stretch.Starts.First(start);
    const bool matches = MatchesAt(stretch.Text + first, stretch.Readable - first);
    const bool more = first + 1 < end && stretch.Starts.Any(first + 1, end);
    const auto needleAt = [&](std::size_t at) { return MatchesAt(stretch.Text + at, stretch.Readable - at); };
    if (!matches & more) [[unlikely]]
        return stretch.Starts.Visit(first + 1, end, needleAt);
    return matches;
}

// Keeps, of the places [from, to) that the stretch's marks took, those whose names hold the whole
// needle (a name decided by the locale is kept as it was); returns the end of those kept.
PFileData* TPlainNameSearch::Confirm(const TFileDataArray& files, const TStretch& stretch, PFileData* from,
                                     PFileData* to) const noexcept {
    PFileData* out = from;
    for (const PFileData* at = from; at < to; ++at) {
        const TNameRef name = files.NameRef(*at);
        *out = *at;
        out += !name.Simple || NeedleAtAMark(stretch, name);
    }
    return out;
}

void TPlainNameSearch::Filter(const TFileDataArray& files, TFilterList& view, const TLocaleMatch& byLocale) const {
    view.resize(files.Count());
    const auto everyPlace = [](std::size_t i) { return static_cast<PFileData>(i); };
    view.resize(Keep<true>(files, files.Count(), everyPlace, view.data(), byLocale));
}

void TPlainNameSearch::Narrow(const TFileDataArray& files, TFilterList& view, const TLocaleMatch& byLocale) const {
    // The entries are asked for a little ahead, and their names' text when the entry has come: the
    // places of a view that holds few of them hide from the processor where either lies.
    constexpr std::size_t EntryAhead = 48;
    constexpr std::size_t TextAhead = 24;
    const TNameStore& names = files.Names();
    const PFileData* const places = view.data();
    const std::size_t count = view.size();
    const auto viewPlace = [&](std::size_t i) {
        if (i + EntryAhead < count)
            __builtin_prefetch(files.NameRefs() + places[i + EntryAhead]);
        if (i + TextAhead < count) {
            const TNameRef ahead = files.NameRef(places[i + TextAhead]);
            const char* text = reinterpret_cast<const char*>(names.Units(ahead));
            for (std::size_t line = 0; line < ahead.Length * sizeof(char16_t) + 64; line += 64)
                __builtin_prefetch(text + line);
        }
        return places[i];
    };
    view.resize(Keep<false>(files, count, viewPlace, view.data(), byLocale));
}

// Writes to out, in order, the places of the entries whose names contain the needle, of the count
// places that placeAt(i) gives in increasing order; returns how many. out may be where the places
// come from: a place is written no further than where it was read. ReadsThrough: the places are
// every entry, whose names' text is read straight through, and the text a little ahead of each
// name is asked for; otherwise placeAt asks for what it needs ahead itself.
template <bool ReadsThrough, class F>
std::size_t TPlainNameSearch::Keep(const TFileDataArray& files, std::size_t count, F placeAt, PFileData* out,
                                   const TLocaleMatch& byLocale) const {
    return FMarker.MarksAreMatches() ? Keep<ReadsThrough, false>(files, count, placeAt, out, byLocale)
                                     : Keep<ReadsThrough, true>(files, count, placeAt, out, byLocale);
}

template <bool ReadsThrough, bool MarksNeedChecking, class F>
std::size_t TPlainNameSearch::Keep(const TFileDataArray& files, std::size_t count, F placeAt, PFileData* out,
                                   const TLocaleMatch& byLocale) const {
    const bool plainNamesMiss = FMarker.MissesEverySimpleName();
    const TNameStore& names = files.Names();
    PFileData* const first = out;
    // The places that the marks took and whose names are still to be checked at their marks, up to
    // the stretch's next growth: whether a name is taken is not branched on, since names hold the
    // needle or not at random, and the few taken are checked after.
    PFileData* marked = out;
    TStretch stretch;
    for (std::size_t i = 0; i < count; ++i) {
        const PFileData place = placeAt(i);
        const TNameRef name = files.NameRef(place);
        // Written whether kept or not, and passed over when not.
        *out = place;
        if (name.Length == 0 || (name.Simple && plainNamesMiss))
            continue;
        if (!name.Simple) [[unlikely]] {
            out += byLocale(place);
            continue;
        }
        if (!stretch.Holds(name)) [[unlikely]] {
            if (MarksNeedChecking) {
                out = Confirm(files, stretch, marked, out);
                marked = out;
                *out = place;
            }
            Reach(names, name, stretch);
        }
        if (ReadsThrough)
            ReadAhead(stretch, name);
        out += Marked(stretch, name);
    }
    if (MarksNeedChecking)
        out = Confirm(files, stretch, marked, out);
    return static_cast<std::size_t>(out - first);
}

// Asks the processor for the text a little ahead of name, which the stretch holds: two cache lines,
// since a name is about that long.
inline void TPlainNameSearch::ReadAhead(const TStretch& stretch, TNameRef name) noexcept {
    constexpr std::size_t LineUnits = 64 / sizeof(char16_t);
    const std::size_t ahead = static_cast<std::size_t>(name.Start - stretch.Start) + ReadAheadUnits;
    if (ahead + LineUnits < stretch.Readable) {
        __builtin_prefetch(stretch.Text + ahead);
        __builtin_prefetch(stretch.Text + ahead + LineUnits);
    }
}

// Makes the stretch hold name: marks on to it when it lies a little after what is marked, else
// starts a stretch at it. A stretch that goes on marks twice what it holds each time, up to
// GrowthUnits (and its size), so that names close together cost few steps of this, and a name far
// from the last costs the marking of its own text only.
void TPlainNameSearch::Reach(const TNameStore& names, TNameRef name, TStretch& stretch) const noexcept {
    const std::uint64_t nameEnd = name.Start + name.Length;
    std::uint64_t from = stretch.End;
    if (!stretch.CanReach(name)) {
        stretch.Start = name.Start;
        stretch.Text = names.Units(name);
        stretch.Readable = static_cast<std::size_t>(names.BlockEnd(name) - stretch.Text);
        stretch.Limit = name.Start + std::min<std::uint64_t>(StretchUnits, stretch.Readable);
        from = name.Start;
    }
    const std::uint64_t growth = std::min(GrowthUnits, from - stretch.Start);
    stretch.End = std::min(stretch.Limit, std::max(nameEnd, from + growth));
    Mark(stretch, static_cast<std::size_t>(from - stretch.Start) / UnitsPerStep,
         static_cast<std::size_t>(stretch.End - stretch.Start));
}

// The first pass over the steps of the stretch's text from fromStep to the one that holds unit
// units - 1.
void TPlainNameSearch::Mark(TStretch& stretch, std::size_t fromStep, std::size_t units) const noexcept {
    const std::size_t steps = (units + UnitsPerStep - 1) / UnitsPerStep;
    FMarker.Mark(stretch.Text, stretch.Readable, fromStep, steps, stretch.Starts.Steps.data());
}
