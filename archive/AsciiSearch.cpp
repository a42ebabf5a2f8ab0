#include "AsciiSearch.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

// Walks the entries of a run in step with a scan that only moves forward through its memory.
class TRunCursor {
public:
    TRunCursor(const TNameStore& names, std::span<const TFileData> entries) : FNames(names), FEntries(entries) {}

    // Moves to the entry whose name holds the unit at p; false when p lies in no name.
    bool MoveTo(const char16_t* p) {
        while (FIndex < FEntries.size() && (!Named(FEntries[FIndex]) || p >= End()))
            ++FIndex;
        return FIndex < FEntries.size() && p >= FNames.Units(FEntries[FIndex].FileName);
    }
    std::size_t Index() const { return FIndex; }
    const char16_t* End() const {
        const TNameRef name = FEntries[FIndex].FileName;
        return FNames.Units(name) + name.Length;
    }

private:
    const TNameStore& FNames;
    std::span<const TFileData> FEntries;
    std::size_t FIndex = 0;
};

} // namespace

TAsciiSearch::TAsciiSearch(QStringView foldedNeedle) noexcept
    : FNeedle(reinterpret_cast<const char16_t*>(foldedNeedle.data())), FLength(foldedNeedle.size()),
      FFirst(FNeedle[0]) {}

std::size_t TAsciiSearch::RunLength(const TNameStore& names, std::span<const TFileData> entries) noexcept {
    const char16_t* end = nullptr;
    std::size_t i = 0;
    for (; i < entries.size(); ++i) {
        const TNameRef name = entries[i].FileName;
        if (name.Length == 0)
            continue;
        if (end != nullptr && names.Units(name) != end)
            break;
        end = names.Units(name) + name.Length;
    }
    return std::max<std::size_t>(i, 1);
}

void TAsciiSearch::FindInRun(const TNameStore& names, std::span<const TFileData> entries,
                             std::span<TAsciiMatch> results) const noexcept {
#if defined(__SSE2__)
    if (FLength == 1) {
        FindUnitInRun(names, entries, results);
        return;
    }
#endif
    std::fill(results.begin(), results.end(), TAsciiMatch::NotFound);
    const auto first = std::find_if(entries.begin(), entries.end(), Named);
    if (first == entries.end())
        return;
    const auto last = std::find_if(entries.rbegin(), entries.rend(), Named);
    const char16_t* const begin = names.Units(first->FileName);
    const char16_t* const end = names.Units(last->FileName) + last->FileName.Length;

    TRunCursor cursor(names, entries);
    // Candidates before this point need no look: their name is decided already.
    const char16_t* decidedUntil = begin;
    // A unit outside ASCII sends its name to the locale; a candidate start is checked in full
    // against its own name.
    auto nonAsciiAt = [&](const char16_t* p) {
        if (cursor.MoveTo(p)) {
            results[cursor.Index()] = TAsciiMatch::NotAscii;
            decidedUntil = cursor.End();
        }
    };
    auto candidateAt = [&](const char16_t* p) {
        if (p < decidedUntil || !cursor.MoveTo(p) || p + FLength > cursor.End())
            return;
        for (qsizetype i = 1; i < FLength; ++i)
            if (LowerAscii(p[i]) != FNeedle[i])
                return;
        results[cursor.Index()] = TAsciiMatch::Found;
        decidedUntil = cursor.End();
    };

    const char16_t* p = begin;
#if defined(__SSE2__)
    // Eight units a step; where the needle has two units, a start needs both to fit.
    const qsizetype lookahead = FLength > 1 ? 1 : 0;
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i wantFirst = _mm_set1_epi16(static_cast<short>(FFirst));
    const __m128i firstBit = _mm_set1_epi16(static_cast<short>(CaseBit(FFirst)));
    const __m128i wantSecond = _mm_set1_epi16(static_cast<short>(FNeedle[1]));
    const __m128i secondBit = _mm_set1_epi16(static_cast<short>(CaseBit(FNeedle[1])));
    for (; end - p >= 8 + lookahead; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned outside = ~static_cast<unsigned>(_mm_movemask_epi8(
                                     _mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128()))) &
                                 0x5555u;
        __m128i hits = _mm_cmpeq_epi16(_mm_or_si128(units, firstBit), wantFirst);
        if (lookahead) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            hits = _mm_and_si128(hits, _mm_cmpeq_epi16(_mm_or_si128(next, secondBit), wantSecond));
        }
        unsigned candidates = static_cast<unsigned>(_mm_movemask_epi8(hits)) & 0x5555u;
        if (decidedUntil > p)
            candidates &= ~0u << (2 * std::min<std::ptrdiff_t>(8, decidedUntil - p));
        // One bit a unit; in position order, so the cursor only moves forward.
        for (unsigned events = outside | candidates; events != 0; events &= events - 1) {
            const unsigned bit = events & (0u - events);
            const char16_t* at = p + __builtin_ctz(bit) / 2;
            if (outside & bit)
                nonAsciiAt(at);
            else
                candidateAt(at);
        }
    }
#endif
    for (; p < end; ++p) {
        if (*p >= 0x80)
            nonAsciiAt(p);
        else if (LowerAscii(*p) == FFirst)
            candidateAt(p);
    }
}

#if defined(__SSE2__)
// A one-unit needle is found wherever it occurs, so there is nothing to check but its presence:
// each name is reduced to two flags (the unit occurs, a unit is outside ASCII) without branching
// on what it holds. Its last step may read past the name into the run, masked off.
void TAsciiSearch::FindUnitInRun(const TNameStore& names, std::span<const TFileData> entries,
                                 std::span<TAsciiMatch> results) const noexcept {
    alignas(16) static constexpr unsigned short LaneMasks[16] = {
        0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto last = std::find_if(entries.rbegin(), entries.rend(), Named);
    const char16_t* const end = last == entries.rend() ? nullptr : names.Units(last->FileName) + last->FileName.Length;
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i wantFirst = _mm_set1_epi16(static_cast<short>(FFirst));
    const __m128i firstBit = _mm_set1_epi16(static_cast<short>(CaseBit(FFirst)));
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const TNameRef name = entries[k].FileName;
        const char16_t* text = names.Units(name);
        const qsizetype size = name.Length;
        __m128i any = _mm_setzero_si128();
        __m128i hit = _mm_setzero_si128();
        qsizetype i = 0;
        for (; i + 8 <= size; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            any = _mm_or_si128(any, units);
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_or_si128(units, firstBit), wantFirst));
        }
        if (i < size && text + i + 8 <= end) {
            const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(LaneMasks + 8 - (size - i)));
            const __m128i units = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), lanes);
            any = _mm_or_si128(any, units);
            hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi16(_mm_or_si128(units, firstBit), wantFirst), lanes));
            i = size;
        }
        bool found = _mm_movemask_epi8(hit) != 0;
        char16_t rest = 0;
        for (; i < size; ++i) {
            rest |= text[i];
            found = found || LowerAscii(text[i]) == FFirst;
        }
        const __m128i outside = _mm_and_si128(any, high);
        const bool ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) == 0xFFFF && rest < 0x80;
        results[k] = !ascii ? TAsciiMatch::NotAscii : found ? TAsciiMatch::Found : TAsciiMatch::NotFound;
    }
}
#endif
