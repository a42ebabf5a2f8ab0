// Which texts the list draws without shaping, and that drawing them so gives the glyphs that
// shaping gives, in the list's own font.
#include "TUnshapedTextDelegate.h"
#include "UMainForm.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

const struct {
    const char16_t* Text;
    bool Cosmetic;
} Texts[] = {
    {u"textures\\armor\\plate_01.dds", true},
    {u"0000000000001F3A", true},
    {u"Straße Übungen ÀÉÎÕÜ ǅ ɐ", true},
    {u"μοντέλα ΜΟΝΤΈΛΑ ἀρχή", true},
    {u"Привет ЁЖЩ ѣ Ӂ", true},
    {u"テクスチャ ひらがな 鎧剣盾音楽 〜「」", true},
    {u"ﾃｸｽﾁｬ ＡＢ１２", true},
    {u"한국어", true},
    {u"bad \uFFFD byte", true},
    {u"", true},
    {u"سلام", false},                // Arabic joins its letters
    {u"שלום", false},                // Hebrew runs right to left
    {u"नमस्ते", false},                // Devanagari reorders its signs
    {u"e\u0301", false},             // a combining acute accent
    {u"\u0418\u0306", false},        // Cyrillic with a combining breve
    {u"か\u3099", false},            // a combining voiced sound mark
    {u"a\u200Db", false},            // a joiner
    {u"a\u202Eb", false},            // a direction override
    {u"soft\u00ADhyphen", false},    // hidden by shaping
    {u"emoji \U0001F600", false},    // a surrogate pair
    {u"\U00020000 ideograph", false} // beyond the first plane, too
};

// The glyphs of the text laid out in the font, a list for each font that draws some of them (the
// order of those lists is not the text's).
std::vector<std::pair<QString, QList<quint32>>> GlyphsOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<std::pair<QString, QList<quint32>>> runs;
    for (const QGlyphRun& run : layout.glyphRuns())
        runs.emplace_back(run.rawFont().familyName(), run.glyphIndexes());
    std::sort(runs.begin(), runs.end());
    return runs;
}

TEST(UnshapedText, OnlyTextsOfCharactersThatStandAloneGoUnshaped) {
    for (const auto& [text, cosmetic] : Texts)
        EXPECT_EQ(ShapingIsCosmetic(QString::fromUtf16(text)), cosmetic) << QString::fromUtf16(text).toStdString();
}

// Shaping in the list's font (and the fonts that stand in for it) picks the same glyphs for these
// texts as drawing them without shaping.
TEST(UnshapedText, DrawingWithoutShapingGivesTheSameGlyphs) {
    TMainForm form;
    const QFont shaped = form.findChild<QTableView*>("lvFiles")->font();
    QFont unshaped = shaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    for (const auto& [text, cosmetic] : Texts) {
        if (cosmetic) {
            EXPECT_EQ(GlyphsOf(QString::fromUtf16(text), unshaped), GlyphsOf(QString::fromUtf16(text), shaped))
                << QString::fromUtf16(text).toStdString();
        }
    }
}

struct TDelegateProbe : TUnshapedTextDelegate {
    using TUnshapedTextDelegate::initStyleOption;
};

// In whatever font the view gives, which may change between cells.
TEST(UnshapedText, TheDelegateTurnsShapingOffOnlyForCosmeticTexts) {
    QStandardItemModel model;
    for (const auto& [text, cosmetic] : Texts)
        model.appendRow(new QStandardItem(QString::fromUtf16(text)));
    TDelegateProbe delegate;
    QFont small;
    small.setPixelSize(12);
    QFont large("DejaVu Serif");
    large.setPixelSize(20);
    for (const QFont& font : {small, large, small})
        for (int row = 0; row < model.rowCount(); ++row) {
            QStyleOptionViewItem option;
            option.font = font;
            delegate.initStyleOption(&option, model.index(row, 0));
            const bool cosmetic = std::data(Texts)[row].Cosmetic;
            SCOPED_TRACE(option.text.toStdString());
            EXPECT_EQ(option.text, model.index(row, 0).data().toString());
            EXPECT_EQ((option.font.styleStrategy() & QFont::PreferNoShaping) != 0, cosmetic);
            QFont expected = font;
            if (cosmetic)
                expected.setStyleStrategy(QFont::PreferNoShaping);
            EXPECT_EQ(option.font, expected);
        }
}

} // namespace
