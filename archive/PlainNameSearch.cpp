#include "PlainNameSearch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The scan goes in two passes over a stretch of the names' text. The first marks, one bit a unit,
// where the needle may start: where a unit lowers to its first unit and the unit at the needle's
// length from there lowers to its last. It runs straight through the text, sixteen units a step,
// without a branch on what it finds. The second takes the stretch's names one by one and asks the
// marks inside each: most names hold no mark, or their first mark settles them, so the branches it
// takes are the predictable ones. A stretch is small enough for its marks to stay in the nearest
// cache, and holds whole names.

namespace {

constexpr std::size_t UnitsPerStep = 16;
constexpr std::size_t StretchUnits = std::size_t{1} << 16; // no name is longer
constexpr std::size_t StepsPerStretch = StretchUnits / UnitsPerStep;
// A stretch goes on over text between the names it serves up to this long: marking that much
// costs about what starting another stretch does.
constexpr std::uint64_t LongestGap = 256;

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

using TUnitClass = TPlainNameSearch::TUnitClass;

// The class of units, pairing those that differ in one bit.
TUnitClass ClassOf(std::vector<char16_t> units) {
    TUnitClass unitClass;
    while (!units.empty() && unitClass.Count < TUnitClass::Most + 1) {
        const char16_t unit = units.front();
        units.erase(units.begin());
        const auto partner = std::find_if(
            units.begin(), units.end(), [unit](char16_t other) { return std::has_single_bit(unsigned(unit ^ other)); });
        char16_t mask = 0;
        if (partner != units.end()) {
            mask = static_cast<char16_t>(unit ^ *partner);
            units.erase(partner);
        }
        if (unitClass.Count < TUnitClass::Most) {
            unitClass.Masks[unitClass.Count] = mask;
            unitClass.Values[unitClass.Count] = static_cast<char16_t>(unit | mask);
        }
        ++unitClass.Count;
    }
    return unitClass;
}

#if defined(__SSE2__)
// A class of units made ready for a vector compare, its pairs repeated up to Pairs.
template <int Pairs>
struct TVectorClass {
    __m128i Masks[Pairs];
    __m128i Values[Pairs];

    explicit TVectorClass(const TUnitClass& unitClass) {
        for (int i = 0; i < Pairs; ++i) {
            const int pair = std::min(i, unitClass.Count - 1);
            Masks[i] = _mm_set1_epi16(static_cast<short>(unitClass.Masks[pair]));
            Values[i] = _mm_set1_epi16(static_cast<short>(unitClass.Values[pair]));
        }
    }

    // All ones in each unit of units that is in the class.
    __m128i Holds(__m128i units) const noexcept {
        __m128i hits = _mm_cmpeq_epi16(_mm_or_si128(units, Masks[0]), Values[0]);
        for (int i = 1; i < Pairs; ++i)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_or_si128(units, Masks[i]), Values[i]));
        return hits;
    }
};

// Marks the steps of text from the first whose reach passes readable no further; returns the
// number of steps marked.
template <int Pairs, bool Reaches>
std::size_t MarkSteps(const char16_t* text, std::size_t steps, std::size_t reach, std::size_t readable,
                      const TUnitClass& firstClass, const TUnitClass& lastClass, std::uint16_t* marks) noexcept {
    const auto load = [](const char16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const TVectorClass<Pairs> first(firstClass);
    const TVectorClass<Pairs> last(lastClass);
    std::size_t step = 0;
    for (; step < steps && step * UnitsPerStep + UnitsPerStep + reach <= readable; ++step) {
        const char16_t* p = text + step * UnitsPerStep;
        __m128i low = first.Holds(load(p));
        __m128i high = first.Holds(load(p + 8));
        if constexpr (Reaches) {
            low = _mm_and_si128(low, last.Holds(load(p + reach)));
            high = _mm_and_si128(high, last.Holds(load(p + 8 + reach)));
        }
        marks[step] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    }
    return step;
}

template <int Pairs>
std::size_t MarkSteps(const char16_t* text, std::size_t steps, std::size_t reach, std::size_t readable,
                      const TUnitClass& first, const TUnitClass& last, std::uint16_t* marks) noexcept {
    return reach == 0 ? MarkSteps<Pairs, false>(text, steps, reach, readable, first, last, marks)
                      : MarkSteps<Pairs, true>(text, steps, reach, readable, first, last, marks);
}
#endif

} // namespace

// The marks of the names' text at positions [Start, End) of the store; Text is the unit at Start.
struct TPlainNameSearch::TStretch {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    const char16_t* Text = nullptr;
    TMarks Starts;

    bool Holds(TNameRef name) const noexcept { return name.Start >= Start && name.Start + name.Length <= End; }
};

TPlainNameSearch::TPlainNameSearch(QStringView foldedNeedle, const TUnitLowering& lowering)
    : FNeedle(reinterpret_cast<const char16_t*>(foldedNeedle.data())),
      FLength(static_cast<std::size_t>(foldedNeedle.size())), FLowering(lowering),
      FFirst(ClassOf(lowering.PlainUnitsLoweringTo(FNeedle[0]))),
      FLast(ClassOf(lowering.PlainUnitsLoweringTo(FNeedle[FLength - 1]))) {}

void TPlainNameSearch::Narrow(const TFileDataArray& files, TFilterList& view, const TLocaleMatch& byLocale) const {
    // No plain unit lowers to the needle's first or last unit: no plain name can hold it.
    const bool plainNamesMiss = FFirst.Count == 0 || FLast.Count == 0;
    TStretch stretch;
    PFileData* out = view.data();
    const PFileData* const end = view.data() + view.size();
    // The places kept move to the front, written behind what is still to be read.
    for (const PFileData* at = view.data(); at < end; ++at) {
        const TNameRef name = files[*at].FileName;
        // Written whether kept or not, and passed over when not.
        *out = *at;
        if (name.Length == 0 || (name.Plain && plainNamesMiss))
            continue;
        if (!name.Plain) [[unlikely]] {
            out += byLocale(*out);
            continue;
        }
        if (!stretch.Holds(name))
            MarkStretch(files, at, end, stretch);
        out += Contains(stretch, name);
    }
    view.resize(static_cast<std::size_t>(out - view.data()));
}

// Marks a stretch that starts at the name of the entry at `at` and holds the names of the places
// after it that lie close behind, up to the stretch's size.
void TPlainNameSearch::MarkStretch(const TFileDataArray& files, const PFileData* at, const PFileData* end,
                                   TStretch& stretch) const {
    const TNameRef first = files[*at].FileName;
    std::uint64_t last = first.Start + first.Length;
    for (const PFileData* next = at + 1; next < end; ++next) {
        const TNameRef name = files[*next].FileName;
        if (name.Length == 0)
            continue;
        if (!TNameStore::InOneBlock(first, name) || name.Start < last || name.Start - last > LongestGap ||
            name.Start + name.Length - first.Start > StretchUnits)
            break;
        last = name.Start + name.Length;
    }
    const TNameStore& names = files.Names();
    stretch.Start = first.Start;
    stretch.End = last;
    stretch.Text = names.Units(first);
    // The text after the stretch up to the block's end may be read, not marked.
    const auto readable = static_cast<std::size_t>(names.BlockEnd(first) - stretch.Text);
    Mark(stretch.Text, static_cast<std::size_t>(last - first.Start), readable, stretch);
}

// The first pass over text[0, units), reading no further than text[readable].
void TPlainNameSearch::Mark(const char16_t* text, std::size_t units, std::size_t readable,
                            TStretch& stretch) const noexcept {
    const std::size_t steps = (units + UnitsPerStep - 1) / UnitsPerStep;
    std::size_t step = 0;
#if defined(__SSE2__)
    // A step reads up to the needle's length past itself; the steps that would read past what is
    // readable are marked unit by unit.
    const std::size_t reach = FLength - 1;
    const int pairs = std::max(FFirst.Count, FLast.Count);
    std::uint16_t* const marks = stretch.Starts.Steps.data();
    if (pairs <= 1)
        step = MarkSteps<1>(text, steps, reach, readable, FFirst, FLast, marks);
    else if (pairs <= 2)
        step = MarkSteps<2>(text, steps, reach, readable, FFirst, FLast, marks);
    else if (pairs <= TUnitClass::Most)
        step = MarkSteps<TUnitClass::Most>(text, steps, reach, readable, FFirst, FLast, marks);
#endif
    MarkUnitByUnit(text, step * UnitsPerStep, units, stretch);
}

void TPlainNameSearch::MarkUnitByUnit(const char16_t* text, std::size_t from, std::size_t units,
                                      TStretch& stretch) const noexcept {
    const std::size_t reach = FLength - 1;
    const char16_t first = FNeedle[0];
    const char16_t last = FNeedle[reach];
    for (std::size_t step = from / UnitsPerStep; step * UnitsPerStep < units; ++step) {
        std::uint16_t bits = 0;
        for (std::size_t i = 0; i < UnitsPerStep && step * UnitsPerStep + i < units; ++i) {
            const std::size_t at = step * UnitsPerStep + i;
            const bool fits = at + reach < units;
            bits |= static_cast<std::uint16_t>(
                (fits && FLowering.Lower(text[at]) == first && FLowering.Lower(text[at + reach]) == last) << i);
        }
        stretch.Starts.Steps[step] = bits;
    }
}

// The second pass, for a plain name that the stretch holds.
bool TPlainNameSearch::Contains(const TStretch& stretch, TNameRef name) const noexcept {
    if (name.Length < FLength)
        return false;
    const auto start = static_cast<std::size_t>(name.Start - stretch.Start);
    // A start must leave the needle room inside the name. Where the needle has no middle, its
    // first and last units are the whole of it.
    const std::size_t lastStart = start + name.Length - FLength + 1;
    return stretch.Starts.Any(start, lastStart) &&
           (FLength <= 2 ||
            stretch.Starts.Visit(start, lastStart, [&](std::size_t at) { return MatchesAt(stretch.Text + at); }));
}

// The units between the first and the last, a start's first and last having matched.
bool TPlainNameSearch::MatchesAt(const char16_t* text) const noexcept {
    for (std::size_t i = 1; i + 1 < FLength; ++i)
        if (FLowering.Lower(text[i]) != FNeedle[i])
            return false;
    return true;
}
