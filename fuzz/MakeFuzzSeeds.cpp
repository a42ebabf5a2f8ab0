// Writes the fuzzers' seed corpora: valid archives with stored and compressed entries, every
// header failure, truncated files; for extraction, each entry of them with its fields in front.
#include "ArchiveWriter.h"

#include <QDir>
#include <QtEndian>
#include <cstdio>

namespace {

QByteArray Fields(const TOwnedFileData& entry) {
    QByteArray fields(16, '\0');
    qToLittleEndian<std::int64_t>(entry.Offset, fields.data());
    qToLittleEndian<std::int32_t>(entry.CompressedSize, fields.data() + 8);
    qToLittleEndian<std::int32_t>(entry.OriginalSize, fields.data() + 12);
    return fields;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INDEX_DIR EXTRACTION_DIR\n", argv[0]);
        return 2;
    }
    const QDir index(QString::fromLocal8Bit(argv[1]));
    const QDir extraction(QString::fromLocal8Bit(argv[2]));
    Fixture::Archive sample;
    sample.Entries = {{"models\\a.obj", Fixture::Noise(300, 1)},
                      {"textures\\b.png", QByteArray(3000, 'b'), 6},
                      {"", "x"},
                      {"データ.txt", "text text text", 9}};
    std::vector<std::pair<QString, Fixture::Archive>> archives = {{"valid", sample}, {"empty", {}}};
    auto variant = [&](const char* name, auto change) {
        Fixture::Archive archive = sample;
        change(archive);
        archives.emplace_back(name, archive);
    };
    variant("bad-magic", [](auto& a) { a.Magic = "BTDY"; });
    variant("bad-type", [](auto& a) { a.Type = "DX10"; });
    variant("bad-version", [](auto& a) { a.Version = 2; });
    variant("negative-count", [](auto& a) { a.Count = -1; });
    variant("huge-count", [](auto& a) { a.Count = 0x7FFFFFFF; });
    variant("names-outside", [](auto& a) { a.NameTableOffset = 1 << 20; });
    for (const auto& [name, archive] : archives) {
        const Fixture::Built built = Fixture::Build(archive);
        Fixture::WriteFile(index.filePath(name + ".btdx"), built.Bytes);
        Fixture::WriteFile(index.filePath(name + "-cut.btdx"), built.Bytes.left(built.Bytes.size() / 2));
        for (std::size_t i = 0; i < built.Index.size(); ++i)
            Fixture::WriteFile(extraction.filePath(QString("%1-%2").arg(name).arg(i)),
                               Fields(built.Index[i]) + built.Bytes);
    }
    return 0;
}
