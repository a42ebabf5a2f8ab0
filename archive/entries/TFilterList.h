#pragma once

#include "HugePages.h"
#include "TFileData.h"

#include <vector>

// The entries a list shows, in order; each refers into a TFileDataArray.
using TFilterList = std::vector<PFileData, THugePageAllocator<PFileData>>;
