#pragma once

#include <cstddef>
#include <cstdint>

// Every figure the scan is tuned by, each with its reason; docs/performance.md has the measurements
// behind them. The scan gives the same views whatever they are.
namespace Tuning {

// A view that holds at least this share of the entries (one in DenseShare) is filtered anew rather
// than narrowed: a narrowing asks for each name of the view where it lies, a filter of every entry reads the
// names' text straight through, and past this share the filter of every entry is the faster.
constexpr std::size_t DenseShare = 16;

// Probes the prefilter chooses: a third still removes false candidates from names of repetitive
// text; a fourth costs more than the candidates it removes.
constexpr int ChosenProbes = 3;

// A window dense with candidates compares up to this many units of the needle in its prefilter, so
// that its candidates are matches; past that, verifying them costs less.
constexpr int MostWholeProbes = 8;

// A class of more patterns than this is compared unit by unit: each pattern is a comparison at
// every unit of the text, and no letter of the foldings has more.
constexpr int MostPatterns = 4;

// Text is taken taken as bytes from a base other than 0 only for at least this many probes
// lying within BytesFromBaseReach units: taking it so costs what two probes' comparisons do.
constexpr int BytesFromBaseFrom = 3;
constexpr std::size_t BytesFromBaseReach = 64;

// Text taken as it is is taken as bytes once for all the probes from this many probes on that lie within
// a vector of each other; for fewer, taking it again for each probe costs less.
constexpr int BytesOnceFrom = 4;

// Text taken as bytes once is taken this many vectors at a time: they stay in the nearest cache while
// the probes are compared.
constexpr std::size_t BytesOnceBatchVectors = 64;

// What a probe of each form costs on bytes, in steps: its comparison and the and, then the mask,
// then the addend. The whole needle is weighed against the chosen probes in these steps.
constexpr int ExactSteps = 2;
constexpr int MaskedSteps = 3;
constexpr int ShiftedSteps = 4;

// What verifying a name's candidate one by one costs, in units of text that the vector kernels
// compare against one more unit of the needle in the same time, and in units of text taken as bytes once,
// where a unit costs less: past it, a window's next growth compares the whole needle.
constexpr std::size_t UnitsPerVerification = 384;
constexpr std::size_t UnitsPerVerificationBytesOnce = 576;

// A window goes on over text between the names it holds up to this long: prefiltering that much
// costs about what starting another window does.
constexpr std::uint64_t LongestGap = 64;

// A window's bits grow by at most this many units at a time: the text of a growth stays near while
// its names are verified.
constexpr std::uint64_t GrowthUnits = 2048;

// Needles longer than this are searched for in a name's text rather than compared at each of its
// candidates: a name of one unit repeated could cost the needle's length at every unit.
constexpr std::size_t LongestComparedAtCandidates = 64;

// A narrowing asks for the entries this far ahead, and for their names' text when the entry has
// come: a view that holds few entries hides from the processor where either lies.
constexpr std::size_t EntryAhead = 48;
constexpr std::size_t TextAhead = 24;

} // namespace Tuning
