#pragma once

#include "TFileDataArray.h"

#include <QByteArray>
#include <span>

// How the names of entries made for a test lie in the store's text.
enum class TNameOrder {
    AsListed,  // one after the other, as the index reader leaves them
    LastFirst, // stored last to first, so that no name follows the one before it
};

// Entries numbered in the order of names, each named by its bytes as an archive stores them (UTF-8
// or not, at most 65,535 of them), with no extents. The store's first block is as large as the
// names need, as the index reader sizes it.
TFileDataArray EntriesNamed(std::span<const QByteArray> names, TNameOrder order = TNameOrder::AsListed);
