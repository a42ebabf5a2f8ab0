#pragma once

#include "TLoweringTable.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <memory>

// Folds text for comparing names without regard to letter case: each UTF-16 unit by itself, one
// unit to one unit, through a table made once from one locale (the program's start-up locale). The
// search text and the names go through the same folding. A unit folds to
//   1. the locale's lowering of that unit alone, where that is one unit; else Unicode's simple
//      lower-case mapping of it;
//   2. then Unicode's simple case folding of that unit, which makes one of a letter's small forms;
//   3. a surrogate stays as it is (so a pair does, whole).
// Nothing depends on a unit's neighbours, so a folded text is as long as the text, and a word
// typed alone folds to what it folds to inside a name.
//
// | unit                           | locale          | folds to      | why                     |
// |--------------------------------|-----------------|---------------|-------------------------|
// | I                              | most            | i             | 1                       |
// | I                              | Turkish, Azeri  | ı (dotless)   | 1, the locale's own     |
// | İ (U+0130)                     | Turkish, Azeri  | i             | 1, the locale's own     |
// | İ (U+0130)                     | any other       | i             | 1, "i̇" is two units     |
// | Ì (U+00CC)                     | Lithuanian      | ì             | 1, "i̇̀" is three units   |
// | Σ, σ, ς (final sigma)          | any             | σ             | 1, then 2 for ς         |
// | ſ (long s), µ (micro sign)     | any             | s, μ          | 2                       |
// | ẞ (capital sharp s)            | any             | ß             | 1                       |
// | K (U+212A, Kelvin sign)        | any             | k             | 1                       |
// | U+0307 (combining dot above)   | any             | U+0307        | alone it is no letter's |
// | 𐐀 (a surrogate pair)           | any             | the same pair | 3                       |
class TCaseFolding {
public:
    explicit TCaseFolding(const QLocale& locale);

    // text folded unit by unit. Throws std::bad_alloc.
    QString Lower(QStringView text) const;

    // What each unit folds to.
    const TLoweringTable& Table() const noexcept { return *FUnits; }

private:
    std::shared_ptr<const TLoweringTable> FUnits; // shared by copies: the table is large
};
