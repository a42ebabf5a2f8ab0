// Writes the fuzzers' seed corpora: valid archives with stored and compressed entries, every
// header failure, truncated files; for extraction, each entry of them with its fields in front;
// for the name filter, names and search texts typed on, in the fuzzer's own text form (see
// NameFilterFuzzer.cpp).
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

// Bytes of a literal, zeros included.
template <std::size_t N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// The first byte chooses the locale: 1 English, 2 Turkish, 5 Greek, 7 Japanese.
void WriteNameFilterSeeds(const QDir& folder) {
    const std::pair<const char*, QByteArray> seeds[] = {
        {"ascii", Bytes("\x01"
                        "textures\\armor.dds\nsound\\ARMORY.wav\n\nmodels\\a.obj\n?t\n?tex\n?TEXTURES\n?s\\a")},
        {"turkish", Bytes("\x02"
                          "DIR\\Izmir\nd~\x02"
                          "r\\~\x02"
                          "l~\x02"
                          "k\n~\x01"
                          "stanbul\n?I\n?DIR\n?d~\x02"
                          "\n?~\x01")},
        {"greek", Bytes("\x05"
                        "~\x04~\x05\n\xce\x9f\xce\xa3\xce\x91.txt\n~\x18~\x1a\n?~\x04\n?\xce\x9f\xce\xa3\n?~\x19")},
        {"japanese",
         Bytes("\x07"
               "\xe3\x83\x86\xe3\x82\xaf\xe3\x82\xb9\xe3\x83\x81\xe3\x83\xa3\\~\x1e\n?~\x1d\n?\xe3\x83\x86")},
        {"long", Bytes("\x01"
                       "abcdefgh*\x3f"
                       "xyz\nab*\x20\n?gha\n?ghab\n?XYZ")},
        {"units", Bytes("\x01"
                        "a%\x00\xd8"
                        "b\n\xff\xfe\x80\n?%\x00\xd8\n?%\xfd\xff\n?%\x00\x00")},
    };
    for (const auto& [name, bytes] : seeds)
        Fixture::WriteFile(folder.filePath(QString::fromLatin1(name)), bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INDEX_DIR EXTRACTION_DIR NAME_FILTER_DIR\n", argv[0]);
        return 2;
    }
    const QDir index(QString::fromLocal8Bit(argv[1]));
    const QDir extraction(QString::fromLocal8Bit(argv[2]));
    const QDir nameFilter(QString::fromLocal8Bit(argv[3]));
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
    WriteNameFilterSeeds(nameFilter);
    return 0;
}
