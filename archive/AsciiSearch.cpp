#include "AsciiSearch.h"

namespace {

char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
}

// For a small letter, c | 0x20 equals it exactly when c is that letter in either case.
char16_t CaseBit(char16_t folded) {
    return (folded >= u'a' && folded <= u'z') ? 0x20 : 0;
}

bool RestMatches(const char16_t* at, const char16_t* needle, qsizetype length) {
    for (qsizetype i = 1; i < length; ++i)
        if (LowerAscii(at[i]) != needle[i])
            return false;
    return true;
}

} // namespace

TAsciiSearch::TAsciiSearch(QStringView foldedNeedle) noexcept
    : FNeedle(reinterpret_cast<const char16_t*>(foldedNeedle.data())), FLength(foldedNeedle.size()),
      FFirst(FNeedle[0]) {
#if defined(__SSE2__)
    const char16_t second = FLength > 1 ? FNeedle[1] : 0;
    FWantFirst = _mm_set1_epi16(static_cast<short>(FFirst));
    FFirstBit = _mm_set1_epi16(static_cast<short>(CaseBit(FFirst)));
    FWantSecond = _mm_set1_epi16(static_cast<short>(second));
    FSecondBit = _mm_set1_epi16(static_cast<short>(CaseBit(second)));
#endif
}

TAsciiMatch TAsciiSearch::Find(QStringView name) const noexcept {
    const auto* text = reinterpret_cast<const char16_t*>(name.data());
    const qsizetype size = name.size();
    const qsizetype lastStart = size - FLength;
    bool found = false;
    qsizetype start = 0;
#if defined(__SSE2__)
    // One pass over the name: every unit is checked for ASCII, and eight starting positions at a
    // time are tried where the needle's first two units both fit. The few units left at the end
    // go one at a time.
    const qsizetype lookahead = FLength > 1 ? 1 : 0;
    __m128i any = _mm_setzero_si128();
    for (; start + 8 + lookahead <= size; start += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start));
        any = _mm_or_si128(any, units);
        if (found || start > lastStart)
            continue;
        __m128i hits = _mm_cmpeq_epi16(_mm_or_si128(units, FFirstBit), FWantFirst);
        if (lookahead) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start + 1));
            hits = _mm_and_si128(hits, _mm_cmpeq_epi16(_mm_or_si128(next, FSecondBit), FWantSecond));
        }
        unsigned candidates = static_cast<unsigned>(_mm_movemask_epi8(hits)) & 0x5555u; // one bit a unit
        if (lastStart - start < 7)
            candidates &= (1u << (2 * (lastStart - start + 1))) - 1;
        while (candidates != 0 && !found) {
            const qsizetype at = start + __builtin_ctz(candidates) / 2;
            candidates &= candidates - 1;
            found = RestMatches(text + at, FNeedle, FLength);
        }
    }
    const __m128i high = _mm_and_si128(any, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
        return TAsciiMatch::NotAscii;
#endif
    char16_t rest = 0;
    for (qsizetype i = start; i < size; ++i)
        rest |= text[i];
    if (rest >= 0x80)
        return TAsciiMatch::NotAscii;
    for (; !found && start <= lastStart; ++start)
        found = LowerAscii(text[start]) == FFirst && RestMatches(text + start, FNeedle, FLength);
    return found ? TAsciiMatch::Found : TAsciiMatch::NotFound;
}
