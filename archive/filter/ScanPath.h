#pragma once

#include <vector>

// Which code the name filter's scan runs: one loop over the names' text, in the vectors of an
// instruction set or unit by unit. Every path gives the same views; they differ only in speed.
enum class TScanPath {
    Portable, // unit by unit, on every processor
    Sse2,     // 128-bit vectors, which every x86-64 processor has
    Avx2,     // 256-bit vectors
};

// The fastest path the processor running the program has.
TScanPath FastestScanPath() noexcept;

// Every path the processor running the program has, Portable first.
std::vector<TScanPath> ScanPathsOfThisMachine();

// The path's name, for a test's or a fuzzer's report.
const char* ScanPathName(TScanPath path) noexcept;
