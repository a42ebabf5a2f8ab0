/*
 * Lowers whole texts by the locale, so length may change.
 */
#include "TCaseFolder.h"

TCaseFolder::TCaseFolder(const QLocale& locale)
    : FLocale(locale), FUnits(std::make_shared<const TUnitLowering>(locale)) {}

QString TCaseFolder::Lower(const QString& text) const {
    return FLocale.toLower(text);
}
