// Memory figures that a time benchmark cannot show:
// - what opening an archive costs per entry, beyond the names' own UTF-16 text (entries, filtered
//   view and the list's model together), measured as the resident memory of the running window;
// - the peak memory of extracting a small and a huge entry, each in a child process of its own,
//   so that both start from the same state.
#include "BenchArchives.h"
#include "Extraction.h"
#include "IndexReader.h"
#include "UMainForm.h"

#include "ArchiveWriter.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Resident memory, which counts every page the process touched, whoever allocated it.
std::uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::uint64_t PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        std::uint64_t value = 0;
        if (key == "VmHWM:" && status >> value)
            return value;
    }
    return 0;
}

// Runs code in a child process and returns the child's peak resident memory in KiB.
template <class F>
std::uint64_t PeakOfChild(F code) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        code();
        const std::uint64_t peak = PeakResidentKiB();
        (void)!::write(pipeEnds[1], &peak, sizeof peak);
        ::_exit(0);
    }
    std::uint64_t peak = 0;
    (void)!::read(pipeEnds[0], &peak, sizeof peak);
    ::waitpid(child, nullptr, 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return peak;
}

// An archive of one entry of size bytes of zeros: stored in a sparse file, or as a zlib stream
// written a block at a time, so that making it needs no memory of that size.
TOwnedFileData WriteZeroEntry(const QString& path, std::uint64_t size, bool compressed) {
    constexpr std::int64_t DataOffset = 4096;
    Fixture::Archive archive;
    archive.Entries = {{"zeros.bin",
                        {},
                        compressed ? 6 : Fixture::Stored,
                        DataOffset,
                        compressed ? 1 : 0,
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(size))}};
    Fixture::WriteFile(path, Fixture::Build(archive).Bytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open %s to write its entry", qPrintable(path));
    if (!compressed) {
        file.resize(DataOffset + static_cast<qint64>(size));
        return {"zeros.bin", DataOffset, 0, static_cast<std::int32_t>(static_cast<std::uint32_t>(size))};
    }
    file.seek(DataOffset);
    z_stream stream{};
    deflateInit(&stream, 6);
    static const Bytef zeros[1 << 16] = {};
    Bytef out[1 << 16];
    for (std::uint64_t left = size;;) {
        const auto chunk = static_cast<uInt>(std::min<std::uint64_t>(left, sizeof zeros));
        stream.next_in = const_cast<Bytef*>(zeros);
        stream.avail_in = chunk;
        left -= chunk;
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            file.write(reinterpret_cast<const char*>(out), static_cast<qint64>(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
        if (left == 0)
            break;
    }
    deflateEnd(&stream);
    return {"zeros.bin", DataOffset, 1, static_cast<std::int32_t>(static_cast<std::uint32_t>(size))};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int Entries = 1'000'000;
    const QString index = BenchArchives::Index(Entries);
    const std::uint64_t textBytes = BenchArchives::NameUnits(Entries) * 2;
    {
        TMainForm form;
        form.show();
        QApplication::processEvents();
        const std::uint64_t before = ResidentBytes();
        form.OpenFile(index);
        QApplication::processEvents();
        const std::uint64_t after = ResidentBytes();
        std::printf("memory_per_entry_bytes %.1f (resident %.1f MiB for %d entries, names' text %.1f MiB)\n",
                    static_cast<double>(after - before - textBytes) / Entries,
                    static_cast<double>(after - before) / (1 << 20), Entries,
                    static_cast<double>(textBytes) / (1 << 20));
    }

    for (const bool compressed : {false, true}) {
        std::uint64_t peaks[2];
        const std::uint64_t sizes[2] = {1ull << 20, 1ull << 30};
        for (int i = 0; i < 2; ++i) {
            const QString path = BenchArchives::TempPath(QString("zeros-%1-%2.btdx").arg(sizes[i]).arg(compressed));
            const TOwnedFileData entry = WriteZeroEntry(path, sizes[i], compressed);
            peaks[i] = PeakOfChild([&] { ExtractEntry(path, entry, "/dev/null"); });
            QFile::remove(path);
        }
        std::printf("extract_peak_kib %s 1MiB %llu 1GiB %llu difference %lld\n", compressed ? "compressed" : "stored",
                    static_cast<unsigned long long>(peaks[0]), static_cast<unsigned long long>(peaks[1]),
                    static_cast<long long>(peaks[1]) - static_cast<long long>(peaks[0]));
    }
    return 0;
}
