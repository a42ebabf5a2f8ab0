#include "AsciiSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The scan goes in two passes over a window of a run's text. The first marks, one bit a unit, where
// the needle may start (its first unit there and its last unit where it would end) and where a
// unit lies outside ASCII; it runs straight through the text, sixteen units a step, without a
// branch on what it finds. The second takes the window's names one by one and asks the marks inside
// each: most names hold no mark, or their first mark settles them, so the branches it takes are
// the predictable ones. A window is small enough for its marks to stay in the nearest cache, and
// holds whole names.

namespace {

constexpr std::size_t Step = 16;
constexpr std::size_t WindowUnits = std::size_t{1} << 16; // no name is longer
constexpr std::size_t StepsPerWindow = WindowUnits / Step;

char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
}

// For a small letter, c | 0x20 equals it exactly when c is that letter in either case.
char16_t CaseBit(char16_t folded) {
    return (folded >= u'a' && folded <= u'z') ? 0x20 : 0;
}

bool Named(const TFileData& entry) {
    return entry.FileName.Length != 0;
}

// One bit a unit of a window, sixteen to an element, read 64 at a time.
struct TMarks {
    std::array<std::uint16_t, StepsPerWindow + 4> Steps;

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
                if (visit(word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))))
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

} // namespace

// The marks of text[Start, End).
struct TAsciiSearch::TWindow {
    std::size_t Start = 0;
    std::size_t End = 0;
    TMarks Starts;
    TMarks Foreign;
    bool AnyForeign = false;
};

TAsciiSearch::TAsciiSearch(QStringView foldedNeedle) noexcept
    : FNeedle(reinterpret_cast<const char16_t*>(foldedNeedle.data())), FLength(foldedNeedle.size()), FFirst(FNeedle[0]),
      FLast(FNeedle[FLength - 1]) {}

// The units between the first and the last, a start's first and last having matched.
bool TAsciiSearch::MatchesAt(const char16_t* p) const noexcept {
    for (qsizetype i = 1; i + 1 < FLength; ++i)
        if (LowerAscii(p[i]) != FNeedle[i])
            return false;
    return true;
}

// The second pass, for the name of length units at text[offset].
inline TAsciiMatch TAsciiSearch::Classify(const char16_t* whole, const TWindow& window, std::size_t offset,
                                          std::size_t length) const noexcept {
    const std::size_t start = offset - window.Start;
    const std::size_t end = start + length;
    if (window.AnyForeign && window.Foreign.Any(start, end))
        return TAsciiMatch::NotAscii;
    if (length < static_cast<std::size_t>(FLength))
        return TAsciiMatch::NotFound;
    // A start must leave the needle room inside the name. Where the needle has no middle, its
    // first and last units are the whole of it.
    const std::size_t lastStart = end - static_cast<std::size_t>(FLength) + 1;
    const char16_t* const text = whole + window.Start;
    const bool found =
        window.Starts.Any(start, lastStart) &&
        (FLength <= 2 || window.Starts.Visit(start, lastStart, [&](std::size_t at) { return MatchesAt(text + at); }));
    return found ? TAsciiMatch::Found : TAsciiMatch::NotFound;
}

std::size_t TAsciiSearch::FindInRun(const TNameStore& names, std::span<const TFileData> entries, PFileData first,
                                    PFileData*& out, const TLocaleMatch& byLocale) const {
    std::size_t k = 0;
    while (k < entries.size() && !Named(entries[k]))
        ++k;
    if (k == entries.size())
        return std::max<std::size_t>(k, 1);
    // The run lies inside one block: the text up to the block's end may be read, but a window
    // reaches no further than the names given may need, which end where the last of them ends
    // when that lies in the same block.
    const TNameRef firstName = entries[k].FileName;
    const char16_t* const text = names.Units(firstName);
    std::size_t textUnits = static_cast<std::size_t>(names.BlockEnd(firstName) - text);
    const auto lastNamed = std::find_if(entries.rbegin(), entries.rend(), Named)->FileName;
    if (lastNamed.Start >= firstName.Start && lastNamed.Start + lastNamed.Length - firstName.Start <= textUnits)
        textUnits = lastNamed.Start + lastNamed.Length - firstName.Start;
    std::uint64_t next = firstName.Start; // where a name that follows would start
    std::size_t offset = 0;               // of the next name in text
    PFileData* kept = out;
    TWindow window;
    for (; k < entries.size(); ++k) {
        const TNameRef name = entries[k].FileName;
        if (name.Length == 0)
            continue;
        if (name.Start != next)
            break;
        // A window starts at a name and holds it whole, since no name is longer than a window.
        if (offset + name.Length > window.End)
            Mark(text, offset, offset + std::min(textUnits - offset, WindowUnits), window);
        const TAsciiMatch match = Classify(text, window, offset, name.Length);
        // Written whether found or not, and passed over when not: no branch on what matched.
        *kept = first + static_cast<PFileData>(k);
        if (match == TAsciiMatch::NotAscii) [[unlikely]]
            kept += byLocale(k);
        else
            kept += match == TAsciiMatch::Found;
        offset += name.Length;
        next += name.Length;
    }
    out = kept;
    return k;
}

// The first pass over text[from, to).
void TAsciiSearch::Mark(const char16_t* whole, std::size_t from, std::size_t to, TWindow& window) const noexcept {
    window.Start = from;
    window.End = to;
    const char16_t* const text = whole + from;
    const std::size_t units = to - from;
    TMarks& starts = window.Starts;
    TMarks& foreign = window.Foreign;
    bool& anyForeign = window.AnyForeign;
    anyForeign = false;
    // A step reads up to the needle's length past itself, which must stay inside the window (a
    // match never leaves its name); the steps near its end are marked unit by unit.
    const std::size_t reach = static_cast<std::size_t>(FLength) - 1;
    const std::size_t steps = (units + Step - 1) / Step;
    std::size_t step = 0;
#if defined(__SSE2__)
    // Sixteen units narrowed to sixteen bytes: an ASCII unit is its own byte, and a needle's unit
    // outside ASCII is compared as a byte no ASCII unit has. What the units outside ASCII become
    // does not matter: they send their names to the locale, whatever was marked in them.
    const auto load = [](const char16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto byteOf = [](char16_t unit) { return static_cast<char>(unit < 0x80 ? unit : 0x80); };
    const __m128i wantFirst = _mm_set1_epi8(byteOf(FFirst));
    const __m128i firstBit = _mm_set1_epi8(static_cast<char>(CaseBit(FFirst)));
    const __m128i wantLast = _mm_set1_epi8(byteOf(FLast));
    const __m128i lastBit = _mm_set1_epi8(static_cast<char>(CaseBit(FLast)));
    __m128i seen = _mm_setzero_si128(); // every unit, or-ed: units outside ASCII are rare
    for (; step < steps && step * Step + Step + reach <= units; ++step) {
        const char16_t* p = text + step * Step;
        const __m128i a = load(p);
        const __m128i b = load(p + 8);
        seen = _mm_or_si128(seen, _mm_or_si128(a, b));
        __m128i hits = _mm_cmpeq_epi8(_mm_or_si128(_mm_packus_epi16(a, b), firstBit), wantFirst);
        if (reach > 0) {
            const __m128i last = _mm_packus_epi16(load(p + reach), load(p + 8 + reach));
            hits = _mm_and_si128(hits, _mm_cmpeq_epi8(_mm_or_si128(last, lastBit), wantLast));
        }
        starts.Steps[step] = static_cast<std::uint16_t>(_mm_movemask_epi8(hits));
    }
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    anyForeign = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(seen, high), _mm_setzero_si128())) != 0xFFFF;
#endif
    for (; step < steps; ++step) {
        std::uint16_t startBits = 0;
        for (std::size_t i = 0; i < Step && step * Step + i < units; ++i) {
            const std::size_t at = step * Step + i;
            const bool fits = at + reach < units;
            startBits |= static_cast<std::uint16_t>(
                (fits && LowerAscii(text[at]) == FFirst && LowerAscii(text[at + reach]) == FLast) << i);
            anyForeign = anyForeign || text[at] >= 0x80;
        }
        starts.Steps[step] = startBits;
    }
    // Where they are, when there are any.
    for (std::size_t marked = 0; anyForeign && marked < steps; ++marked) {
        std::uint16_t outside = 0;
        for (std::size_t i = 0; i < Step && marked * Step + i < units; ++i)
            outside |= static_cast<std::uint16_t>((text[marked * Step + i] >= 0x80) << i);
        foreign.Steps[marked] = outside;
    }
}
