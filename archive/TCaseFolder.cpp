/*
 * Lowers the ASCII characters from 1 to 0x7F once, at construction, and keeps whether the locale
 * changed only A-Z.
 */
#include "TCaseFolder.h"

namespace {

bool LocaleLowersAsciiPlainly(const QLocale& locale) {
    QString everyAscii;
    for (char16_t c = 1; c < 0x80; ++c)
        everyAscii.append(QChar(c));
    QString plain = everyAscii;
    for (QChar& c : plain)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return locale.toLower(everyAscii) == plain;
}

} // namespace

TCaseFolder::TCaseFolder(const QLocale& locale)
    : FLocale(locale), FLowersAsciiPlainly(LocaleLowersAsciiPlainly(locale)) {}

QString TCaseFolder::Lower(const QString& text) const {
    return FLocale.toLower(text);
}
