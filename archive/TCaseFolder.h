#pragma once

#include <QLocale>
#include <QString>

// Lowers text the way one locale does, for comparing names without regard to letter case. The
// search text and the names go through the same folder, so both sides are lowered alike.
class TCaseFolder {
public:
    explicit TCaseFolder(const QLocale& locale);

    QString Lower(const QString& text) const;

    // True when this locale lowers ASCII text by mapping A-Z to a-z and nothing else, so ASCII
    // names can be compared without asking the locale (not so under Turkish rules, for one).
    bool LowersAsciiPlainly() const noexcept { return FLowersAsciiPlainly; }

private:
    QLocale FLocale;
    bool FLowersAsciiPlainly;
};
