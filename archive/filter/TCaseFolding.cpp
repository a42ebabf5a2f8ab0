#include "TCaseFolding.h"

TCaseFolding::TCaseFolding(const QLocale& locale)
    : FLocale(locale), FUnits(std::make_shared<const TLoweringTable>(locale)) {}

QString TCaseFolding::Lower(const QString& text) const {
    return FLocale.toLower(text);
}
