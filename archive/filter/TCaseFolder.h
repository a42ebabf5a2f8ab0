#pragma once

#include "TUnitLowering.h"

#include <QLocale>
#include <QString>
#include <memory>

// Lowers text the way one locale does, for comparing names without regard to letter case. The
// search text and the names go through the same folder, so both sides are lowered alike. What the
// locale does to each unit alone is learned when the folder is made (a few milliseconds), so that
// names of plain units can be lowered unit by unit.
class TCaseFolder {
public:
    explicit TCaseFolder(const QLocale& locale);

    QString Lower(const QString& text) const;

    // The locale's lowering of each unit; shared with the names classified by it.
    const std::shared_ptr<const TUnitLowering>& Units() const noexcept { return FUnits; }

private:
    QLocale FLocale;
    std::shared_ptr<const TUnitLowering> FUnits;
};
