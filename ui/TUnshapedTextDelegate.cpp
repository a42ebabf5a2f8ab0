#include "TUnshapedTextDelegate.h"

#include <algorithm>
#include <array>

namespace {

struct TUnitRange {
    char16_t First;
    char16_t Last;
};

// The units that stand alone, in order. Left out between them: the combining marks (U+0300 to
// U+036F, U+0483 to U+0489, U+302A to U+302F, U+3099 and U+309A), the scripts that need shaping
// from Armenian to Mongolian, the joiners, direction controls and other format characters of
// U+2000 to U+206F, the surrogates, the variation selectors; and the soft hyphen U+00AD, which
// shaping hides.
constexpr std::array<TUnitRange, 13> StandAlone{{
    {0x0000, 0x00AC},
    {0x00AE, 0x02FF}, // Latin-1, Latin Extended, IPA, spacing modifiers
    {0x0370, 0x0482}, // Greek, Cyrillic
    {0x048A, 0x052F},
    {0x1E00, 0x1FFF}, // Latin Extended Additional, Greek Extended: precomposed letters
    {0x3000, 0x3029}, // CJK symbols and punctuation
    {0x3030, 0x3098}, // and hiragana
    {0x309B, 0x30FF}, // katakana
    {0x3400, 0x4DBF}, // CJK ideographs
    {0x4E00, 0x9FFF},
    {0xAC00, 0xD7A3}, // Hangul syllables
    {0xFF00, 0xFFEF}, // halfwidth and fullwidth forms
    {0xFFFD, 0xFFFD}, // the replacement character
}};

bool StandsAlone(char16_t unit) noexcept {
    const auto range = std::upper_bound(StandAlone.begin(), StandAlone.end(), unit,
                                        [](char16_t u, const TUnitRange& r) { return u < r.First; });
    return range != StandAlone.begin() && unit <= std::prev(range)->Last;
}

} // namespace

bool ShapingIsCosmetic(QStringView text) noexcept {
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return StandsAlone(unit.unicode()); });
}

void TUnshapedTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!ShapingIsCosmetic(option->text))
        return;
    if (option->font != FShaped || FUnshaped.styleStrategy() != QFont::PreferNoShaping) {
        FShaped = option->font;
        FUnshaped = option->font;
        FUnshaped.setStyleStrategy(QFont::PreferNoShaping);
    }
    option->font = FUnshaped;
}
