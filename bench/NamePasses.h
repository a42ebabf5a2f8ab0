#pragma once

#include "TNameStore.h"

#include <cstddef>

// The baselines of a keystroke: what reading every unit of the names' text once costs on one core.
namespace NamePasses {

// Compares every unit of the names' text with the separator in vectors, eight or sixteen units at a
// time (SSE2, or AVX2 where the name filter's scan takes it), counting into 16-bit lanes: the pass
// a vector scan makes, at the speed memory gives, and the limit of any filter. Returns the count.
std::size_t PassOverNames(const TNameStore& names);

// Reads the same bytes the way memchr does, looking for a byte that the benchmarks' names never
// hold: what the system's own fastest read of them costs, to show the pass runs at that speed.
// Returns how often the byte was found.
std::size_t MemchrOverNames(const TNameStore& names);

// Ends any dirty upper halves of the vector registers that code run before (in Qt and the libraries
// under it) left, as the pass is taken: its SSE2 loop runs several times slower under them on this
// project's machine, and the baseline is the pass at its own speed. Nothing where the processor has
// no AVX.
void ClearUpperVectorState();

} // namespace NamePasses
