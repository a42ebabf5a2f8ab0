#pragma once

#include <QFont>
#include <QStringView>
#include <QStyledItemDelegate>

// Whether shaping the text would change only its looks (kerning, optional ligatures), never what
// it reads: every unit is a character of Latin, Greek, Cyrillic, kana, the CJK ideographs, Hangul
// syllables or the fullwidth forms that stands alone, with no combining mark, joiner, direction
// control or surrogate. Other texts need shaping to be drawn right: Arabic joins its letters, the
// Indic scripts reorder theirs, and a combining mark is placed on the letter before it.
bool ShapingIsCosmetic(QStringView text) noexcept;

// Draws each cell as QStyledItemDelegate does, but a text whose shaping is cosmetic without it:
// shaping a screenful of names was most of repainting the list after each keystroke in the search
// box.
class TUnshapedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The view's font and the same without shaping, kept: a font found once for a cell is drawn
    // from its own cache in every cell after.
    mutable QFont FShaped;
    mutable QFont FUnshaped;
};
