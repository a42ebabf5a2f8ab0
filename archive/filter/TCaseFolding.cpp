/*
 * Folds text by one table lookup a unit.
 */
#include "TCaseFolding.h"

TCaseFolding::TCaseFolding(const QLocale& locale) : FUnits(std::make_shared<const TLoweringTable>(locale)) {}

QString TCaseFolding::Lower(QStringView text) const {
    // Left uninitialized because the loop below writes every unit.
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar unit : text)
        *out++ = QChar(FUnits->Lower(unit.unicode()));
    return folded;
}
