/*
 * Chooses among scan paths by combining what the build targets with what the processor reports.
 */
#include "ScanPath.h"

TScanPath FastestScanPath() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    // Asked at run time, since the compiler's target need not include AVX2; SSE2 below is settled
    // at compile time.
    if (__builtin_cpu_supports("avx2"))
        return TScanPath::Avx2;
#endif
#if defined(__SSE2__)
    return TScanPath::Sse2;
#else
    return TScanPath::Portable;
#endif
}

std::vector<TScanPath> ScanPathsOfThisMachine() {
    std::vector<TScanPath> paths{TScanPath::Portable};
#if defined(__SSE2__)
    paths.push_back(TScanPath::Sse2);
#endif
    if (FastestScanPath() == TScanPath::Avx2)
        paths.push_back(TScanPath::Avx2);
    return paths;
}

const char* ScanPathName(TScanPath path) noexcept {
    switch (path) {
    case TScanPath::Portable: return "portable";
    case TScanPath::Sse2: return "SSE2";
    case TScanPath::Avx2: return "AVX2";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}
