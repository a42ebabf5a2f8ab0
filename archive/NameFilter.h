#pragma once

#include "TCaseFolder.h"
#include "TFileData.h"

#include <QString>
#include <vector>

// The filtered view of an archive: references to the entries whose FileName contains searchText,
// both lowered by folder, compared as plain UTF-16 code units, in archive order. An empty
// searchText selects every entry; searchText is taken as it is (a text of spaces is a search for
// spaces). Names are lowered anew on every call; no folded copy of them is kept.
TFilterList FilterEntries(const TFileDataArray& files, const QString& searchText, const TCaseFolder& folder);
