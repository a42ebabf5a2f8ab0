#include "SystemPath.h"

#include <QStringView>
#include <sys/stat.h>

namespace {

// Python calls this "surrogateescape": byte b (always 0x80 or more, since ASCII is valid UTF-8)
// becomes U+DC00 + b, a lone low surrogate that no decoded text contains.
constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t FirstEscape = EscapeBase + 0x80;
constexpr char16_t LastEscape = EscapeBase + 0xFF;

bool IsEscape(char16_t unit) {
    return unit >= FirstEscape && unit <= LastEscape;
}

bool IsContinuation(std::uint8_t byte, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is none
// (a stray or missing continuation, an overlong form, a surrogate, a code point past U+10FFFF).
qsizetype SequenceLength(QByteArrayView bytes) {
    const auto at = [&](qsizetype i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0; };
    const std::uint8_t lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return IsContinuation(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
        return IsContinuation(at(1), low, high) && IsContinuation(at(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(at(1), low, high) && IsContinuation(at(2)) && IsContinuation(at(3)) ? 4 : 0;
    }
    return 0;
}

// Calls text(run) for each run of whole characters in path and other(unit) for each unit that is
// none: a U+0000, a lone surrogate (an escape among them).
template <class Text, class Other>
void SplitPath(QStringView path, Text text, Other other) {
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > start)
            text(path.sliced(start, end - start));
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (unit != 0 && !QChar::isSurrogate(unit))
            continue;
        flush(i);
        other(unit);
        start = i + 1;
    }
    flush(path.size());
}

} // namespace

QString PathFromSystem(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype start = 0; // of the run of well-formed UTF-8 not yet decoded
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = SequenceLength(bytes.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        path += QString::fromUtf8(bytes.sliced(start, i - start));
        path += QChar(static_cast<char16_t>(EscapeBase + static_cast<std::uint8_t>(bytes[i])));
        start = ++i;
    }
    path += QString::fromUtf8(bytes.sliced(start));
    return path;
}

std::optional<QByteArray> PathToSystem(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    bool nameable = true;
    const auto text = [&](QStringView run) { bytes += run.toUtf8(); };
    const auto other = [&](char16_t unit) {
        if (IsEscape(unit))
            bytes += static_cast<char>(unit - EscapeBase);
        else
            nameable = false;
    };
    SplitPath(path, text, other);
    if (!nameable)
        return std::nullopt;
    return bytes;
}

QString ReadablePath(const QString& path) {
    QString readable;
    readable.reserve(path.size());
    const auto text = [&](QStringView run) { readable += run; };
    const auto other = [&](char16_t) { readable += QChar::ReplacementCharacter; };
    SplitPath(path, text, other);
    return readable;
}

bool IsTextPath(const QString& path) {
    bool whole = true;
    const auto text = [](QStringView) {};
    const auto other = [&](char16_t) { whole = false; };
    SplitPath(path, text, other);
    return whole;
}

TPathKind PathKind(const QString& path) {
    const std::optional<QByteArray> bytes = PathToSystem(path);
    struct stat status = {};
    if (!bytes || ::stat(bytes->constData(), &status) != 0)
        return TPathKind::Missing;
    return S_ISDIR(status.st_mode) ? TPathKind::Folder : TPathKind::File;
}
