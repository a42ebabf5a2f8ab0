#pragma once

#include "TLoweringTable.h"

#include <QLocale>
#include <QString>
#include <memory>

// Lowers text the way one locale does, for comparing names without regard to letter case. The
// search text and the names go through the same folding, so both sides are lowered alike. What the
// locale does to each unit alone is learned when the folding is made (a few milliseconds), so that
// simple names can be lowered unit by unit.
class TCaseFolding {
public:
    explicit TCaseFolding(const QLocale& locale);

    QString Lower(const QString& text) const;

    // The locale's lowering of each unit; shared with the names classified by it.
    const std::shared_ptr<const TLoweringTable>& Table() const noexcept { return FUnits; }

private:
    QLocale FLocale;
    std::shared_ptr<const TLoweringTable> FUnits;
};
