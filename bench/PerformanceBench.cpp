// Opening and extraction, each next to the baseline it is judged against; keystrokes are
// typing_bench's. Run with scripts/bench, which prints the ratios.
#include "BenchArchives.h"
#include "Extraction.h"
#include "IndexReader.h"
#include "TSaveProgress.h"
#include "UMainForm.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

// Baseline for opening: the archive's bytes read into memory in one go.
void ReadWholeFile(benchmark::State& state) {
    const QString path = BenchArchives::Index(static_cast<int>(state.range(0)));
    const auto size = static_cast<std::size_t>(QFile(path).size());
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    for (auto _ : state) {
        const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(handle, buffer.get() + done, size - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ::close(handle);
        benchmark::DoNotOptimize(buffer.get());
    }
}
BENCHMARK(ReadWholeFile)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The window's whole open: the index read and the first filter, with the list reset.
void OpenFile(benchmark::State& state) {
    const QString path = BenchArchives::Index(static_cast<int>(state.range(0)));
    TMainForm form;
    for (auto _ : state)
        form.OpenFile(path);
}
BENCHMARK(OpenFile)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

TOwnedFileData OnlyEntry(const QString& archive) {
    TFileDataArray files;
    ReadArchiveIndex(archive, files, NoLimit);
    return files.Owned(files[0]);
}

using BenchArchives::ExtractSize;

// Baseline for inflating: zlib's own inflate from memory to memory.
void InflateInMemory(benchmark::State& state) {
    const QByteArray& stream = BenchArchives::Compressed(ExtractSize);
    const auto out = std::make_unique_for_overwrite<Bytef[]>(ExtractSize);
    for (auto _ : state) {
        uLongf size = ExtractSize;
        if (uncompress(out.get(), &size, reinterpret_cast<const Bytef*>(stream.constData()),
                       static_cast<uLong>(stream.size())) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ExtractSize));
}
BENCHMARK(InflateInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// Extraction of the 256 MiB entry, inflated from its zlib stream or copied as stored.
void Extract(benchmark::State& state, bool compressed) {
    const QString archive = BenchArchives::OneEntry(ExtractSize, compressed);
    const TOwnedFileData entry = OnlyEntry(archive);
    const QString out = BenchArchives::TempPath("extracted.bin");
    for (auto _ : state)
        ExtractEntry(archive, entry, out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ExtractSize));
}
BENCHMARK_CAPTURE(Extract, Compressed, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Extract, Stored, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same extraction through Save As's way, its progress told and events let through between
// buffers (the dialog never shown), against the extraction without progress: both in each
// iteration, in turns, so that a slow stretch of the machine falls on both alike.
// The destination is in memory where the system has a folder there, so that the disk's writing
// back, which comes in bursts, falls on neither member of a pair.
void ExtractWithProgress(benchmark::State& state, bool compressed) {
    const QString archive = BenchArchives::OneEntry(ExtractSize, compressed);
    const TOwnedFileData entry = OnlyEntry(archive);
    const QString out = QFileInfo("/dev/shm").isWritable() ? QStringLiteral("/dev/shm/tolvik-bench-extracted.bin")
                                                           : BenchArchives::TempPath("extracted.bin");
    const auto removeOut = qScopeGuard([&] { QFile::remove(out); });
    using TClock = std::chrono::steady_clock;
    const auto timed = [](auto&& extract) {
        const TClock::time_point start = TClock::now();
        extract();
        return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    };
    std::vector<double> with;
    std::vector<double> without;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto withProgress = [&] {
            TSaveProgress progress(nullptr, "extracted.bin", ExtractSize, std::chrono::hours(1));
            ExtractEntry(archive, entry, out, &progress);
        };
        const auto withoutProgress = [&] { ExtractEntry(archive, entry, out); };
        if (ratios.size() % 2 == 0) {
            with.push_back(timed(withProgress));
            without.push_back(timed(withoutProgress));
        } else {
            without.push_back(timed(withoutProgress));
            with.push_back(timed(withProgress));
        }
        ratios.push_back(with.back() / without.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["with_ms"] = median(with);
    state.counters["without_ms"] = median(without);
    state.counters["ratio"] = median(ratios); // of each pair, taken in the same stretch
}
BENCHMARK_CAPTURE(ExtractWithProgress, Compressed, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK_CAPTURE(ExtractWithProgress, Stored, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

// Baseline for copying: cp of the same bytes (the stored entry's archive, a few bytes more).
void CopyWithCp(benchmark::State& state) {
    const QString archive = BenchArchives::OneEntry(ExtractSize, false);
    const QByteArray command =
        "cp " + QFile::encodeName(archive) + " " + QFile::encodeName(BenchArchives::TempPath("copied.bin"));
    for (auto _ : state)
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ExtractSize));
}
BENCHMARK(CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchArchives::TPinnedFile small(BenchArchives::Index(100'000));
    const BenchArchives::TPinnedFile large(BenchArchives::Index(1'000'000));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
