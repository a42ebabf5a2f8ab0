// Writes the archives and expectations that the end-to-end test works with:
//   DIR/sample.btdx           stored and compressed entries with nested names
//   DIR/other.btdx            a second, smaller archive
//   DIR/rows.tsv             the rows sample.btdx must show: name, offset, packed, original (hex)
//   DIR/content-N.bin        what Save As must write for row N of sample.btdx
//   DIR/long.btdx            an entry of 4,095 MiB of zeros, compressed to a few MiB, whose save takes
//                            long enough to show its progress
#include "ArchiveWriter.h"
#include "ZerosArchive.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

QString Hex(std::uint64_t value) {
    return QString::number(value, 16).rightJustified(8, u'0').toUpper();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    Fixture::Archive sample;
    sample.Entries = {
        {"models\\armor\\helmet.obj", Fixture::Noise(3000, 1)},
        {"textures\\armor\\plate_d.png", Fixture::Noise(200'000, 2), 6},
        {"sound\\fx\\boom.wav", Fixture::Noise(100, 3)},
        {"scripts\\Armory.lua", QByteArray(70'000, 'a') + Fixture::Noise(1000, 4), 9},
        {"interface\\データ.svg", Fixture::Noise(500, 5), 1},
    };
    const Fixture::Built built = Fixture::Build(sample);
    Fixture::WriteFile(dir.filePath("sample.btdx"), built.Bytes);

    QFile rows(dir.filePath("rows.tsv"));
    if (!rows.open(QIODevice::WriteOnly))
        return 1;
    QTextStream out(&rows);
    for (std::size_t i = 0; i < built.Index.size(); ++i) {
        const TOwnedFileData& e = built.Index[i];
        out << e.FileName << '\t' << Hex(static_cast<std::uint64_t>(e.Offset)) << '\t'
            << Hex(static_cast<std::uint32_t>(e.CompressedSize)) << '\t'
            << Hex(static_cast<std::uint32_t>(e.OriginalSize)) << '\n';
        Fixture::WriteFile(dir.filePath(QString("content-%1.bin").arg(i)), sample.Entries[i].Content);
    }

    Fixture::Archive other;
    other.Entries = {{"readme.txt", "hello"}, {"data\\table.bin", Fixture::Noise(5000, 6), 6}};
    Fixture::WriteFile(dir.filePath("other.btdx"), Fixture::Build(other).Bytes);
    Fixture::WriteZerosArchive(dir.filePath("long.btdx"), "video\\long.bin", 4095, true);
    return 0;
}
