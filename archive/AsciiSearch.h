#pragma once

#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum class TAsciiMatch { Found, NotFound, NotAscii };

// Searches ASCII names for a needle already lowered, lowering the names' A-Z on the fly: what
// the locale's lowering gives wherever it lowers ASCII plainly, at the speed of a vector scan.
// Built once per search text, then asked about every name.
class TAsciiSearch {
public:
    // foldedNeedle must not be empty, and must outlive the search.
    explicit TAsciiSearch(QStringView foldedNeedle) noexcept;

    // NotAscii, whatever the needle, when the name has a code unit outside ASCII: such a name
    // needs the locale.
    TAsciiMatch Find(QStringView name) const noexcept;

private:
    const char16_t* FNeedle;
    qsizetype FLength;
    char16_t FFirst;
#if defined(__SSE2__)
    __m128i FWantFirst, FFirstBit, FWantSecond, FSecondBit;
#endif
};
