// Names and search texts in any locale the program may start under: the filter, on every scan path
// this processor has and either way (narrowing what it can, or filtering every entry), must
// give exactly the reference's view. A difference stops the run as a crash.
//
// The input is text: its first byte chooses the locale, and the lines after it are the archive's
// names in order, or, when a line begins with '?', the search texts typed one after the other.
// Bytes stand for themselves (names are taken as the archive's bytes, UTF-8 or not), but for three
// escapes, each taking what follows it:
//   '~' b     one of the characters whose lowering is special somewhere (b picks which);
//   '%' u u   the UTF-16 unit u, little-endian, of any value (surrogates too);
//   '*' n     the line so far, repeated n % 64 times more, for names longer than the scan's words
//             of candidate bits and search texts long enough to be searched for in whole names.
// What an input may grow to is capped (MostTextBytes), so that a run tries many inputs: each runs
// six filters and the reference. Names long enough to span the scan's windows are the unit tests'.
#include "EntriesNamed.h"
#include "ReferenceFilter.h"
#include "TNameFilter.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// What an input's lines, escapes resolved, may hold in all: a line grows by its repeats up to it, and
// the lines after it are left out.
constexpr std::size_t MostTextBytes = 1 << 12;

const char16_t* const HardCharacters[] = {
    u"I",  u"İ", u"ı",  u"i",  u"Σ",      u"σ",          u"ς",          u"\u212A", u"k",      u"K",
    u"ẞ",  u"ß", u"Ａ", u"ａ", u"\uFFFD", u"\U00010400", u"\U00010428", u"\u0307", u"\u0300", u"J",
    u"Į",  u"Ì", u"Α",  u"α",  u"Τ",      u"τ",          u"Έ",          u"έ",      u"Ο",      u"ア",
    u"鎧", u"Ж", u"ж",  u"\\", u" ",      u".",          u"ſ",          u"µ",      u"μ",
};

const QLocale::Language Languages[] = {QLocale::C,           QLocale::English,    QLocale::Turkish,
                                       QLocale::Azerbaijani, QLocale::Lithuanian, QLocale::Greek,
                                       QLocale::German,      QLocale::Japanese,   QLocale::Russian};

// Each locale's folding, made once: learning a locale's lowering takes a few milliseconds.
const TCaseFolding& FoldingOf(std::size_t language) {
    static std::array<std::optional<TCaseFolding>, std::size(Languages)> foldings;
    if (!foldings[language])
        foldings[language].emplace(QLocale(Languages[language]));
    return *foldings[language];
}

struct TInput {
    std::size_t Language = 0;
    std::vector<QByteArray> Names;
    std::vector<QString> Searches;
};

// One line's bytes with its escapes resolved.
QByteArray Resolved(const std::uint8_t* at, const std::uint8_t* end) {
    QByteArray line;
    while (at < end) {
        const std::uint8_t byte = *at++;
        if (byte == '~' && at < end) {
            line += QString::fromUtf16(HardCharacters[*at++ % std::size(HardCharacters)]).toUtf8();
        } else if (byte == '%' && end - at >= 2) {
            const auto unit = static_cast<char16_t>(at[0] | at[1] << 8);
            at += 2;
            line += QString(QChar(unit)).toUtf8();
        } else if (byte == '*' && at < end) {
            const QByteArray once = line;
            for (int n = *at++ % 64; n > 0 && line.size() + once.size() <= qsizetype{MostTextBytes}; --n)
                line += once;
        } else {
            line += static_cast<char>(byte);
        }
    }
    return line;
}

TInput Parse(const std::uint8_t* data, std::size_t size) {
    TInput input;
    if (size == 0)
        return input;
    input.Language = data[0] % std::size(Languages);
    const std::uint8_t* const end = data + size;
    std::size_t textBytes = 0;
    for (const std::uint8_t* at = data + 1; at < end && textBytes < MostTextBytes;) {
        const std::uint8_t* lineEnd = at;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        const bool search = at < lineEnd && *at == '?';
        QByteArray line = Resolved(at + search, lineEnd);
        line.truncate(static_cast<qsizetype>(MostTextBytes - textBytes));
        textBytes += static_cast<std::size_t>(line.size());
        if (search)
            input.Searches.push_back(QString::fromUtf8(line));
        else
            input.Names.push_back(line);
        at = lineEnd + 1;
    }
    return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TInput input = Parse(data, size);
    const TCaseFolding& folding = FoldingOf(input.Language);
    std::vector<TFilterList> expected;
    const TFileDataArray files = EntriesNamed(input.Names);
    for (const QString& search : input.Searches)
        expected.push_back(ReferenceView(files, search, folding));
    for (const TScanPath path : ScanPathsOfThisMachine())
        for (const bool narrowsEveryView : {true, false}) {
            TNameFilter filter(folding, {.Path = path, .NarrowsEveryView = narrowsEveryView});
            TFilterList view;
            for (std::size_t i = 0; i < input.Searches.size(); ++i) {
                filter.Apply(files, input.Searches[i], view);
                if (view != expected[i])
                    __builtin_trap();
            }
        }
    return 0;
}
