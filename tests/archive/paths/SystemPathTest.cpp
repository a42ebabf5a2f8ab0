/*
 * Checks how the bytes of a Unix file name become the QString the program carries, and how they
 * come back. A byte outside valid UTF-8 is held as a lone low surrogate, which makes the way back
 * exact, while ReadablePath shows the same unit as U+FFFD. A fixed table pins both directions,
 * seeded random bytes widen it, and strings that no name can produce must be refused. The last
 * test makes real files with system calls and asks PathKind about them.
 */
#include "SystemPath.h"
#include "QtPrinters.h"
#include "TempFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Byte 0xE9 gives U+DCE9. Only bytes from 0x80 up ever need this, so the units in use run from
// U+DC80 to U+DCFF.
QString Escape(std::uint8_t byte) {
    return QString(QChar(static_cast<char16_t>(0xDC00 + byte)));
}

// Bytes as the system holds them, the string the program holds for them, and how a person sees it.
TEST(SystemPath, EveryByteStringRoundTripsAndReadsAsText) {
    struct Case {
        const char* Label;
        QByteArray Bytes;
        QString Path;
        QString Readable;
    };
    const QString fffd(QChar::ReplacementCharacter);
    const Case cases[] = {
        {"ASCII", "/tmp/a.btdx", "/tmp/a.btdx", "/tmp/a.btdx"},
        {"UTF-8 of every length", "/é/日本/😀", QStringLiteral("/é/日本/😀"), QStringLiteral("/é/日本/😀")},
        {"Latin-1", "/tmp/caf\xE9.btdx", "/tmp/caf" + Escape(0xE9) + ".btdx", "/tmp/caf" + fffd + ".btdx"},
        {"a lead byte without its continuation", "\xC3", Escape(0xC3), fffd},
        {"a stray continuation", "a\x80z", "a" + Escape(0x80) + "z", "a" + fffd + "z"},
        {"an overlong slash", "\xC0\xAF", Escape(0xC0) + Escape(0xAF), fffd + fffd},
        {"an encoded surrogate", "\xED\xB3\xA9", Escape(0xED) + Escape(0xB3) + Escape(0xA9), fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Escape(0xF4) + Escape(0x90) + Escape(0x80) + Escape(0x80),
         fffd + fffd + fffd + fffd},
        {"a cut four-byte sequence after a whole one", "\xF0\x9F\x98\x80\xF0\x9F\x98",
         QStringLiteral("😀") + Escape(0xF0) + Escape(0x9F) + Escape(0x98), QStringLiteral("😀") + fffd + fffd + fffd},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(PathFromSystem(c.Bytes), c.Path);
        EXPECT_EQ(PathToSystem(c.Path), c.Bytes);
        EXPECT_EQ(ReadablePath(c.Path), c.Readable);
        // A path counts as text exactly when showing it replaces nothing, so the expected answer
        // follows from the other two columns.
        EXPECT_EQ(IsTextPath(c.Path), c.Path == c.Readable);
    }

    // The fixed seed makes a failing round repeat on the next run. The upper bounds are exclusive:
    // lengths run from 1 to 23 and bytes from 1 to 255.
    QRandomGenerator random(17);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(1, 24), Qt::Uninitialized);
        for (char& byte : bytes)
            byte = static_cast<char>(random.bounded(1, 256)); // a zero ends a path: never given
        const QString path = PathFromSystem(bytes);
        ASSERT_EQ(PathToSystem(path), bytes) << bytes.toHex().constData();
        // Qt's own decoder serves as an independent reference for how many replacement characters
        // a broken sequence yields.
        ASSERT_EQ(ReadablePath(path), QString::fromUtf8(bytes)) << bytes.toHex().constData();
    }
}

TEST(SystemPath, NoFileCanHaveANameWithAZeroOrAStraySurrogate) {
    const QString zero(QChar(0));
    // U+D83D is a high surrogate without its partner. U+DC41 would stand for byte 0x41, but that
    // byte is a plain "A" and decodes as itself, so accepting it would give one name two strings.
    for (const QString& path : {zero + "nul", "nul" + zero + "inside.txt", "nul" + zero, QString(QChar(0xD83D)) + "x",
                                "x" + QString(QChar(0xDC41))}) {
        SCOPED_TRACE(path.toUtf8().toHex().constData());
        EXPECT_EQ(PathToSystem(path), std::nullopt);
        EXPECT_FALSE(IsTextPath(path));
        EXPECT_FALSE(ReadablePath(path).contains(zero));
        EXPECT_TRUE(ReadablePath(path).contains(QChar::ReplacementCharacter));
    }
}

TEST(SystemPath, KindsAreAskedWithThePathsOwnBytes) {
    TempFolder folder;
    const QByteArray root = QFile::encodeName(folder.Root());
    // The name is joined as raw bytes, because 0xE9 before a dot is not UTF-8.
    const QByteArray latin1 = root + "/caf\xE9.btdx";
    const int handle = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(handle, 0);
    ::close(handle);
    ASSERT_EQ(::mkdir((root + "/dossier-\xE9t\xE9").constData(), 0755), 0);
    const QString zero(QChar(0));

    EXPECT_EQ(PathKind(PathFromSystem(latin1)), TPathKind::File);
    EXPECT_EQ(PathKind(PathFromSystem(root + "/dossier-\xE9t\xE9")), TPathKind::Folder);
    EXPECT_EQ(PathKind(PathFromSystem(root)), TPathKind::Folder);
    EXPECT_EQ(PathKind(folder.Path("missing")), TPathKind::Missing);
    EXPECT_EQ(PathKind(QString::fromUtf8(latin1)), TPathKind::Missing); // the best decoding names no file
    // Cut at the zero, this would name the file created above and wrongly answer File.
    EXPECT_EQ(PathKind(PathFromSystem(latin1) + zero + "x"), TPathKind::Missing);
}

} // namespace
