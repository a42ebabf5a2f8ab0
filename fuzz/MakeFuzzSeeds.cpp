// Writes the fuzzers' seed corpora: valid archives with stored and compressed entries, every
// header failure, truncated files; for extraction, each entry of them with its fields in front;
// for the name filter, names and search texts typed on, in the fuzzer's own text form (see
// NameFilterFuzzer.cpp).
#include "ArchiveWriter.h"

#include <QDir>
#include <QtEndian>
#include <cstdio>
#include <string>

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

// The unit as the fuzzer's escape.
QByteArray Unit(char16_t unit) {
    return QByteArray("%") + static_cast<char>(unit & 0xFF) + static_cast<char>(unit >> 8);
}

// A Greek word, and the word with each unit in turn from other blocks of 256 at the same offset,
// or the first or last unit of its own block: the scan may take the units of one block as bytes.
// Searches for the word and parts of it.
QByteArray GreekBlocksSeed() {
    const std::u16string word = u"μοντέλα";
    QByteArray seed(1, '\x05');
    for (std::size_t at = 0; at <= word.size(); ++at)
        for (const unsigned block : {0x0000u, 0x0200u, 0x0400u, 0x8300u, 0xFF00u}) {
            for (std::size_t i = 0; i < word.size(); ++i)
                seed += Unit(i != at ? word[i] : static_cast<char16_t>(block | (word[i] & 0xFFu)));
            seed += '\n';
        }
    for (const char16_t edge : {u'\u0300', u'\u03FF'})
        seed += Unit(word[0]) + Unit(edge) + Unit(word[2]) + '\n';
    for (const char16_t* search : {u"μοντέλα", u"ΜΟΝ", u"τέλ"})
        seed += '?' + QString::fromUtf16(search).toUtf8() + '\n';
    return seed;
}

// Names nearly all under one folder, and a few under one a unit off: the scan compares the whole
// search text where most names have a candidate.
QByteArray SharedFolderSeed() {
    QByteArray seed(1, '\x01');
    for (int i = 0; i < 200; ++i)
        seed += (i % 50 == 49   ? "texturEs\\"
                 : i % 40 == 39 ? "textyres\\"
                                : "textures\\") +
                QByteArray::number(i) + '\n';
    seed += "?tex\n?text\n?textures\n?TEXTURES\\\n?textures\\1";
    return seed;
}

// Names of a thousand units of one letter, in small letters and capitals, and a search text of that
// letter with another near its end, long enough to be searched for in whole names: every unit of
// the names but the last few is a candidate, and the text is told from the names only by a unit
// that no probe compares. Within what an input may grow to.
QByteArray LongTextSeed() {
    return Bytes("\x01"
                 "a*\x1f*\x1f\n"
                 "A*\x1f*\x1f\n"
                 "?a*\x0f*\x07"
                 "b") +
           QByteArray(100, 'a');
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
    Fixture::WriteFile(folder.filePath("greek-blocks"), GreekBlocksSeed());
    Fixture::WriteFile(folder.filePath("shared-folder"), SharedFolderSeed());
    Fixture::WriteFile(folder.filePath("long-text"), LongTextSeed());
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
