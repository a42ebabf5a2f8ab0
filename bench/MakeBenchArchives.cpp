// Writes the benchmarks' archives into TOLVIK_BENCH_DIR, so that the benchmarks themselves only
// read them.
#include "BenchArchives.h"

#include <QCoreApplication>
#include <cstdio>

// Calls each archive maker for its effect and drops what it returns. With the folder variable
// unset or empty it exits with status 2 before the first call.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TOLVIK_BENCH_DIR")) {
        std::fprintf(stderr, "set TOLVIK_BENCH_DIR to the folder for the archives\n");
        return 2;
    }
    // PerformanceBench opens both counts, TypingBench a million of each kind.
    for (int count : {100'000, 1'000'000})
        BenchArchives::Index(count);
    BenchArchives::ForeignIndex(1'000'000);
    BenchArchives::SharedFolderIndex(1'000'000);
    BenchArchives::ThirdsIndex(1'000'000);
    BenchArchives::GreekCapitalsIndex(1'000'000);
    BenchArchives::CapitalIIndex(1'000'000);
    for (bool compressed : {false, true})
        BenchArchives::OneEntry(BenchArchives::ExtractSize, compressed);
    return 0;
}
