#include "TFileStream.h"
#include "ArchiveWriter.h"
#include "ErrorOf.h"
#include "Extraction.h"
#include "Messages.h"
#include "QtPrinters.h"
#include "SystemPath.h"
#include "TempFiles.h"

#include <QDir>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

// Every name in a folder as the system's bytes, with what each file holds.
std::map<QByteArray, QByteArray> Listing(const QString& folder) {
    std::map<QByteArray, QByteArray> listing;
    const QByteArray root = *PathToSystem(folder);
    DIR* dir = ::opendir(root.constData());
    for (const dirent* entry = ::readdir(dir); entry != nullptr; entry = ::readdir(dir)) {
        const QByteArray name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        QByteArray content;
        if (const int handle = ::open((root + "/" + name).constData(), O_RDONLY); handle >= 0) {
            char buffer[256];
            for (ssize_t got; (got = ::read(handle, buffer, sizeof buffer)) > 0;)
                content.append(buffer, got);
            ::close(handle);
        }
        listing[name] = content;
    }
    ::closedir(dir);
    return listing;
}

// The system would read a path only up to a zero, and so open another file: such a path is refused
// with the operation's own message before anything is opened, created or truncated.
TEST(FileStream, APathHoldingAZeroIsRefusedBeforeAnythingIsTouched) {
    TempFolder folder;
    const QString nul = folder.Path("nul");
    Fixture::WriteFile(nul, "the user's own file");
    const auto before = Listing(folder.Root());
    const QString zero(QChar(0));
    const QString shown(QChar::ReplacementCharacter);
    struct Case {
        const char* Label;
        QString Path;
        QString Shown; // the full path as the message shows it
    };
    const Case cases[] = {
        {"at the start", zero + nul, QDir::currentPath() + "/" + shown + nul},
        {"in the middle", nul + zero + "inside.txt", nul + shown + "inside.txt"},
        {"at the end", nul + zero, nul + shown},
    };
    const std::string reason = std::strerror(EINVAL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(ErrorOf([&] { TFileStream::OpenRead(c.Path); }), Messages::CannotOpen(c.Shown.toStdString(), reason));
        EXPECT_EQ(ErrorOf([&] { TFileStream::Create(c.Path); }), Messages::CannotCreate(c.Shown.toStdString(), reason));
        EXPECT_EQ(Listing(folder.Root()), before);
    }
}

// A file is the bytes of its name, whatever their encoding: the program opens, creates and names
// in its messages the very file the desktop gave it.
TEST(FileStream, NamesThatAreNotUtf8AreOpenedByTheirOwnBytes) {
    TempFolder folder;
    const QByteArray root = *PathToSystem(folder.Root());
    const QString archive = PathFromSystem(root + "/caf\xE9.btdx");
    const QString saved = PathFromSystem(root + "/r\xE9sum\xE9.bin");
    Fixture::Archive one;
    one.Entries = {{"inside.txt", Fixture::Noise(5000, 21), 6}};
    const Fixture::Built built = Fixture::Build(one);
    TFileStream::Create(archive).WriteBuffer(built.Bytes.constData(), static_cast<std::size_t>(built.Bytes.size()));

    ExtractEntry(archive, built.Index[0], saved);
    const auto listing = Listing(folder.Root());
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_TRUE(listing.at("caf\xE9.btdx") == built.Bytes);
    EXPECT_TRUE(listing.at("r\xE9sum\xE9.bin") == one.Entries[0].Content);

    // The best decoding of the bytes names no file; the message shows it as a person reads it.
    const QString missing = PathFromSystem(root + "/na\xEFve.btdx");
    const std::string readable = (folder.Root() + "/na" + QChar(QChar::ReplacementCharacter) + "ve.btdx").toStdString();
    EXPECT_EQ(ErrorOf([&] { TFileStream::OpenRead(missing); }), Messages::CannotOpen(readable, std::strerror(ENOENT)));
    EXPECT_EQ(
        ErrorOf([&] { TFileStream::OpenRead(QString::fromUtf8(root + "/caf\xE9.btdx")); }),
        Messages::CannotOpen((folder.Root() + "/caf" + QChar(QChar::ReplacementCharacter) + ".btdx").toStdString(),
                             std::strerror(ENOENT)));
}

} // namespace
