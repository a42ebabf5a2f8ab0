/*
 * Builds the archives and contents the benchmarks work on, from generators with fixed seeds, so
 * that equal arguments give equal data. An index function forms a path from its kind and count,
 * and draws names and writes the archive only when no file is there; a file found there is used as
 * it is. OneEntry takes its bytes from Content or Compressed, which keep them in static maps, and
 * Compressed in turn reads back a file that OneEntry wrote earlier. After a change to a generator,
 * the folder must be emptied, or the old files go on being used.
 */
#include "BenchArchives.h"

#include "ArchiveWriter.h"
#include "IndexReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <map>
#include <random>
#include <span>
#include <sys/mman.h>
#include <unistd.h>

namespace BenchArchives {
namespace {

// Where the archives live: TOLVIK_BENCH_DIR when set (made once by make_bench_archives, so the
// benchmark's own heap never held them), else a private temporary folder.
QString Folder() {
    const QString chosen = qEnvironmentVariable("TOLVIK_BENCH_DIR");
    if (!chosen.isEmpty())
        return chosen;
    // Made by the first call that gets here and removed with its content at normal exit, so a run
    // without the variable writes its archives anew.
    static QTemporaryDir folder;
    return folder.path();
}

QByteArray RandomName(std::mt19937& random) {
    static const char* const roots[] = {"models", "textures", "sound", "scripts", "interface", "materials"};
    static const char* const endings[] = {".obj", ".png", ".wav", ".lua", ".svg", ".mat"};
    std::uniform_int_distribution<int> length(20, 70);
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> pick(0, 5);
    const int target = length(random);
    QByteArray name = roots[pick(random)];
    // The size grows by one each pass, so separators fall at indexes 11, 22, 33 and so on. The
    // smallest target, 20, lets the loop run to 15 characters, so every name gets at least the
    // first separator.
    while (name.size() < target - 5) {
        name += (name.size() % 11 == 0) ? '\\' : static_cast<char>('a' + letter(random));
    }
    name += endings[pick(random)];
    return name.left(std::max<qsizetype>(target, 20));
}

// A name as RandomName makes it, under the textures folder.
QByteArray SharedFolderName(std::mt19937& random) {
    const QByteArray rest = RandomName(random);
    // The first separator is at index 11, so "models" and its five filler letters go with it: 12
    // characters are dropped and the 9 of the new folder put in their place.
    return "textures\\" + rest.mid(rest.indexOf('\\') + 1);
}

// Declared ahead because the two overloads below call it before its definition.
QString ForeignName(std::mt19937& random, std::span<const char16_t* const> roots);

QString ForeignName(std::mt19937& random) {
    static const char16_t* const roots[] = {u"μοντέλα", u"Υφές",  u"ήχοι",    u"テクスチャ", u"モデル",
                                            u"効果音",  u"Größe", u"Straßen", u"Übungen"};
    return ForeignName(random, roots);
}

QString ThirdsName(std::mt19937& random) {
    static const char16_t* const roots[] = {u"μοντέλα", u"テクスチャ", u"Größe"};
    return ForeignName(random, roots);
}

// A name of one of roots, then letters of several scripts and separators, then an ASCII ending.
QString ForeignName(std::mt19937& random, std::span<const char16_t* const> roots) {
    static const char16_t* const endings[] = {u".obj", u".png", u".wav", u".lua", u".svg", u".mat"};
    // Small and capital Greek letters but the capital sigma, kana and kanji, German letters.
    static const QString letters = QString::fromUtf16(u"αβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΤΥΦΧΨΩ"
                                                      u"あいうえおかきくけこさしすせそアイウエオカキクケコ鎧剣盾音楽"
                                                      u"abcdefghijklmnopqrstuvwxyzäöüßÄÖÜ");
    std::uniform_int_distribution<int> length(20, 70);
    // Every letter in the list is a single UTF-16 unit, so any index picks a whole character. The
    // range follows the list's length, and letters can be added without touching it.
    std::uniform_int_distribution<int> letter(0, static_cast<int>(letters.size()) - 1);
    std::uniform_int_distribution<int> pick(0, 5);
    std::uniform_int_distribution<int> root(0, static_cast<int>(roots.size()) - 1);
    const int target = length(random);
    QString name = QString::fromUtf16(roots[root(random)]);
    while (name.size() < target - 5)
        name += (name.size() % 11 == 0) ? QChar(u'\\') : letters[letter(random)];
    name += QString::fromUtf16(endings[pick(random)]);
    return name;
}

// A folder, then a numbered file of one of stems, then an ending: an asset's name.
template <class TText>
TText NumberedName(std::mt19937& random, std::span<const TText> folders, std::span<const TText> stems,
                   std::span<const TText> endings) {
    std::uniform_int_distribution<std::size_t> folder(0, folders.size() - 1);
    std::uniform_int_distribution<std::size_t> stem(0, stems.size() - 1);
    std::uniform_int_distribution<std::size_t> ending(0, endings.size() - 1);
    // At most seven digits, so the padding below gives every number the same width: 42 becomes
    // "0000042".
    std::uniform_int_distribution<int> number(0, 9'999'999);
    return folders[folder(random)] + TText("\\") + stems[stem(random)] +
           TText(QString::number(number(random)).rightJustified(7, u'0').toLatin1().constData()) +
           endings[ending(random)];
}

QByteArray GreekCapitalsName(std::mt19937& random) {
    static const QString folders[] = {"ΥΦΕΣ", "ΧΑΡΤΕΣ", "ΗΧΟΙ", "ΣΚΗΝΙΚΑ", "ΟΠΛΑ", "ΜΟΝΤΕΛΑ"};
    static const QString stems[] = {"ΑΡΧΕΙΟΣ", "ΕΙΚΟΝΑ", "ΠΛΑΚΑ", "ΤΟΙΧΟΣ", "ΔΡΟΜΟΣ", "ΘΩΡΑΚΑΣ"};
    static const QString endings[] = {".dds", ".nif", ".wav", ".png"};
    // TText is given explicitly because a span parameter cannot be deduced from an array.
    return NumberedName<QString>(random, folders, stems, endings).toUtf8();
}

QByteArray CapitalIName(std::mt19937& random) {
    static const QByteArray folders[] = {"Interface\\Icons",   "Interface\\Items", "Meshes\\Armor",
                                         "Textures\\Interior", "Sound\\Impact",    "Meshes\\Iron"};
    static const QByteArray stems[] = {"Item", "Icon", "Iron", "Armor", "Index", "Inlay"};
    static const QByteArray endings[] = {".dds", ".nif", ".wav", ".png"};
    return NumberedName<QByteArray>(random, folders, stems, endings);
}

QByteArray TextLike(std::uint64_t size) {
    std::mt19937 random(7);
    static const char* const words[] = {"archive ",    "entry ", "texture ", "offset ", "the ",    "of ",      "and ",
                                        "compressed ", "plate ", "armor ",   "\n",      "0x1F3A ", "value=42 "};
    std::uniform_int_distribution<int> pick(0, 12);
    QByteArray text;
    // The longest word has 11 characters, so the last one added overshoots size by at most 10; the
    // 16 spare bytes avoid a reallocation before the text is cut.
    text.reserve(static_cast<qsizetype>(size) + 16);
    while (static_cast<std::uint64_t>(text.size()) < size)
        text += words[pick(random)];
    text.truncate(static_cast<qsizetype>(size));
    return text;
}

} // namespace

TPinnedFile::TPinnedFile(const QString& path) {
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return;
    // An empty file has size 0, which mmap refuses, so it ends as an unpinned object like a file
    // that cannot be opened.
    FSize = static_cast<std::size_t>(QFileInfo(path).size());
    void* mapping = ::mmap(nullptr, FSize, PROT_READ, MAP_SHARED, handle, 0);
    ::close(handle);
    if (mapping == MAP_FAILED)
        return;
    // Stored only after the check, since MAP_FAILED is not null and the destructor would try to
    // unmap it. The mapping outlives the closed handle. If mlock is refused, the mapping stays,
    // unpinned, and is still released by the destructor.
    FMapping = mapping;
    ::mlock(FMapping, FSize);
}

TPinnedFile::~TPinnedFile() {
    if (FMapping != nullptr)
        ::munmap(FMapping, FSize);
}

QString TempPath(const QString& name) {
    return QDir(Folder()).filePath(name);
}

// An index of count entries named by name(random), written once under the file name given.
template <class F>
QString IndexOf(const QString& fileName, int count, F name) {
    // The file name alone decides whether an archive is reused, so it must differ for each kind of
    // name and each count.
    const QString path = TempPath(fileName);
    if (!QFileInfo::exists(path)) {
        // NameUnits repeats this seed to draw the same names; the two must change together.
        std::mt19937 random(static_cast<unsigned>(count));
        Fixture::Archive archive;
        archive.Entries.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            archive.Entries.push_back({name(random), {}});
        Fixture::WriteFile(path, Fixture::Build(archive).Bytes);
    }
    return path;
}

QString Index(int count) {
    return IndexOf(QString("index-%1.btdx").arg(count), count, RandomName);
}

QString ForeignIndex(int count) {
    // The length is drawn in UTF-16 units before the conversion, so the stored name has more bytes
    // than that: a kana takes three in UTF-8.
    const auto name = [](std::mt19937& random) { return ForeignName(random).toUtf8(); };
    return IndexOf(QString("foreign-%1.btdx").arg(count), count, name);
}

QString SharedFolderIndex(int count) {
    return IndexOf(QString("shared-folder-%1.btdx").arg(count), count, SharedFolderName);
}

QString ThirdsIndex(int count) {
    const auto name = [](std::mt19937& random) { return ThirdsName(random).toUtf8(); };
    return IndexOf(QString("thirds-%1.btdx").arg(count), count, name);
}

QString GreekCapitalsIndex(int count) {
    return IndexOf(QString("greek-capitals-%1.btdx").arg(count), count, GreekCapitalsName);
}

QString CapitalIIndex(int count) {
    return IndexOf(QString("capital-i-%1.btdx").arg(count), count, CapitalIName);
}

std::uint64_t NameUnits(int count) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::uint64_t units = 0;
    // Draws the names again instead of reading the index. They are ASCII, so their byte count is
    // also their count of UTF-16 units.
    for (int i = 0; i < count; ++i)
        units += static_cast<std::uint64_t>(RandomName(random).size());
    return units;
}

const QByteArray& Content(std::uint64_t size) {
    // References into a std::map stay valid when other sizes are added, so callers may keep what
    // is returned. Nothing guards the map against calls from several threads.
    static std::map<std::uint64_t, QByteArray> contents;
    auto& content = contents[size];
    if (content.isEmpty())
        content = TextLike(size);
    return content;
}

const QByteArray& Compressed(std::uint64_t size) {
    static std::map<std::uint64_t, QByteArray> streams;
    auto& stream = streams[size];
    if (stream.isEmpty()) {
        // Must match the path OneEntry forms for a compressed entry. OneEntry calls this function
        // before it writes that file, so the first time the file is absent and the content is
        // compressed here.
        const QString path = TempPath(QString("one-%1-%2.btdx").arg(size).arg(true));
        if (QFileInfo::exists(path)) { // the stream as the archive holds it
            TFileDataArray files;
            ReadArchiveIndex(path, files, ~0ull);
            // The archive holds a single entry, so files[0] is the one wanted, and its offset and
            // packed size cut the zlib stream out of the file. Neither Content nor the compressor
            // runs in this case.
            stream = Fixture::ReadFile(path).mid(files[0].Offset, files[0].CompressedSize);
        } else
            stream = Fixture::Compress(Content(size), 6);
    }
    return stream;
}

QString OneEntry(std::uint64_t size, bool compressed) {
    const QString path = TempPath(QString("one-%1-%2.btdx").arg(size).arg(compressed));
    if (!QFileInfo::exists(path)) {
        Fixture::Archive archive;
        Fixture::Entry entry{"entry.bin", {}, compressed ? 6 : Fixture::Stored};
        entry.Data = compressed ? Compressed(size) : Content(size);
        // The size fields are 32-bit signed, so size must stay below 2 GiB; ExtractSize,
        // 268,435,456, fits.
        entry.UnpackedSize = static_cast<std::int32_t>(size);
        // A packed size of 0 goes with a stored entry, whose data is the plain content.
        entry.PackedSize = compressed ? static_cast<std::int32_t>(Compressed(size).size()) : 0;
        archive.Entries.push_back(entry);
        Fixture::WriteFile(path, Fixture::Build(archive).Bytes);
    }
    return path;
}

} // namespace BenchArchives
