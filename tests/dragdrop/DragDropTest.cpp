/*
 * Drives TDragDrop with synthetic drag and drop events on real widgets and compares what it
 * reports with an expected log. The fixture's handlers write a line for each path and for each
 * completion; paths are reported while the drop is being delivered, completions only once the
 * event loop runs, so tests must process events before reading the whole log. The cases cover
 * filtering by kind, names that are not UTF-8, overlapping drops, the action told to the source,
 * moving between controls and exceptions from handlers.
 */
#include "DragDropXE.h"
#include "DropEvents.h"
#include "QtPrinters.h"
#include "RecordingApplication.h"
#include "SystemPath.h"
#include "TempFiles.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A window with a drop target attached as its owner's layout would attach it, logging every event
// together with what the component shows at that moment.
class DropTarget : public testing::Test {
protected:
    DropTarget() {
        // No control is set here, so it is the Loaded call at the end that attaches the component
        // to FWindow.
        FDrop = new TDragDrop(&FWindow);
        FDrop->SetOnDropFile([this](QObject* sender, const QString& path, bool isFile) {
            EXPECT_EQ(sender, FDrop);
            // A path joins Files or Directories only after its event has returned, so a handler
            // sees just the paths before it.
            EXPECT_FALSE((FDrop->Files() + FDrop->Directories()).contains(path)) << "listed before its event";
            FLog << QString("%1 %2").arg(isFile ? "file" : "folder", Name(path));
        });
        FDrop->SetOnDropFilesComplete([this](QObject* sender) {
            EXPECT_EQ(sender, FDrop);
            // The counts are taken inside the event, because the lists are emptied once a
            // completion returns normally.
            FLog << QString("complete %1 files=%2 folders=%3")
                        .arg(Name(FDrop->FileName()))
                        .arg(FDrop->Files().size())
                        .arg(FDrop->Directories().size());
        });
        FDrop->Loaded();
    }

    // Creates an empty file; the local QFile closes it on return. The folder part of the name must
    // already exist.
    QString File(const QString& name) {
        const QString path = FFolder.Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QString Folder(const QString& name) {
        EXPECT_TRUE(QDir(FFolder.Root()).mkpath(name));
        return FFolder.Path(name);
    }
    // Paths are logged relative to the temporary folder, so the expected lines do not depend on
    // where it was created.
    QString Name(const QString& path) const { return QDir(FFolder.Root()).relativeFilePath(path); }

    // Drops the paths on the window and lets the event loop run what the drop queued.
    QStringList Drop(const QStringList& paths, QWidget* on = nullptr) {
        FLog.clear();
        FAccepted = DropPaths(on ? on : &FWindow, paths);
        // This copy holds what ran before control went back to the event loop, which is how a test
        // tells immediate events from queued ones.
        FLogDuringDrop = FLog;
        QCoreApplication::processEvents();
        // The exchange hands out the log and leaves FLog empty for the next drop.
        return std::exchange(FLog, {});
    }

    // An exception that escapes a handler ends up in the application's error list. A test that
    // provokes one must take it out itself, or it fails here.
    void TearDown() override { EXPECT_EQ(RecordingApplication::Instance().TakeErrors(), QStringList{}); }

    TempFolder FFolder;
    QWidget FWindow;
    TDragDrop* FDrop;
    QStringList FLog;
    QStringList FLogDuringDrop;
    bool FAccepted = false;
};

TEST_F(DropTarget, StartsDetachedWithItsDefaultsAndAttachesToItsOwnerWhenLoaded) {
    // Loaded is never called on this one, so it has an owner but still no control.
    TDragDrop fresh(&FWindow);
    EXPECT_FALSE(fresh.AllowDir());
    EXPECT_TRUE(fresh.AllowFile());
    EXPECT_EQ(fresh.Control(), nullptr);
    EXPECT_EQ(FDrop->Control(), &FWindow);
    EXPECT_TRUE(FWindow.acceptDrops());

    // Declared before the component that attaches to it, so it is destroyed after that component.
    QWidget other;
    TDragDrop placed(&FWindow);
    placed.SetControl(&other);
    placed.Loaded(); // a control set in the layout is kept
    EXPECT_EQ(placed.Control(), &other);
}

TEST_F(DropTarget, OneFileIsReportedThenCompletedAfterTheDropIsReleased) {
    const QString archive = File("a.btdx");
    EXPECT_EQ(Drop({archive}), (QStringList{"file a.btdx", "complete a.btdx files=1 folders=0"}));
    EXPECT_TRUE(FAccepted);
    // The completion must be missing here: it runs from the event loop, when the source is no
    // longer waiting for the drop to return.
    EXPECT_EQ(FLogDuringDrop, QStringList{"file a.btdx"});
    // FileName outlives the completion, unlike the two lists.
    EXPECT_EQ(FDrop->FileName(), archive);
    EXPECT_TRUE(FDrop->Files().isEmpty());
    EXPECT_TRUE(FDrop->Directories().isEmpty());
}

TEST_F(DropTarget, WhatEachDropReportsDependsOnWhatItAccepts) {
    const QString one = File("one.btdx");
    const QString two = File("two.btdx");
    const QString dir = Folder("dir");
    const QString sub = Folder("sub");
    const QString missing = FFolder.Path("missing");
    struct Case {
        const char* Label;
        bool AllowDir;
        bool AllowFile;
        QStringList Paths;
        QStringList Log;
        QString FileName;
    };
    // A completion follows only when at least one file was taken, so rows with folders alone log
    // none. FileName is the first accepted file, not the first path: dropping dir and two gives
    // two. The rows share one component, so the empty FileName expected after "only a folder" also
    // shows that one.btdx from the row before was cleared.
    const Case cases[] = {
        {"a folder and two files",
         false,
         true,
         {dir, one, two},
         {"file one.btdx", "file two.btdx", "complete one.btdx files=2 folders=0"},
         one},
        {"only a folder", false, true, {dir}, {}, ""},
        {"only folders, folders allowed", true, true, {dir, sub}, {"folder dir", "folder sub"}, ""},
        {"folders and a file, folders allowed",
         true,
         true,
         {dir, two},
         {"folder dir", "file two.btdx", "complete two.btdx files=1 folders=1"},
         two},
        {"files not allowed", true, false, {one, dir}, {"folder dir"}, ""},
        {"files not allowed, files only", false, false, {one, two}, {}, ""},
        {"an unreadable path counts as a folder", true, true, {missing}, {"folder missing"}, ""},
        {"an unreadable path is not opened",
         false,
         true,
         {missing, two},
         {"file two.btdx", "complete two.btdx files=1 folders=0"},
         two},
        {"a remote URL is not a path",
         false,
         true,
         {"https://example.invalid/x.btdx", one},
         {"file one.btdx", "complete one.btdx files=1 folders=0"},
         one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Both switches are set in every round, since the component keeps them from the previous
        // row.
        FDrop->SetAllowDir(c.AllowDir);
        FDrop->SetAllowFile(c.AllowFile);
        EXPECT_EQ(Drop(c.Paths), c.Log);
        EXPECT_EQ(FDrop->FileName(), c.FileName);
        EXPECT_TRUE(FDrop->Files().isEmpty());
        EXPECT_TRUE(FDrop->Directories().isEmpty());
    }
}

TEST_F(DropTarget, LongPathsArePassedWhole) {
    QString name = "deep";
    // Each step adds 26 characters to the initial 4, so the loop stops at 420 after 16 steps. The
    // length comes from nesting because a single name of that size would exceed the usual limit of
    // 255 bytes.
    while (name.size() < 400)
        name += "/a-folder-with-a-long-name";
    Folder(name);
    const QString file = File(name + "/archive.btdx");
    ASSERT_GT(file.size(), 400);
    Drop({file});
    EXPECT_EQ(FDrop->FileName(), file);
}

// A path is the bytes the desktop sent, not their best decoding: a name in an older encoding is a
// file like any other, and the path handed on opens it.
TEST_F(DropTarget, ANameThatIsNotUtf8IsAFileByItsOwnBytes) {
    const QByteArray folder = *PathToSystem(FFolder.Root());
    const QString latin1 = PathFromSystem(folder + "/caf\xE9.btdx");
    // The File helper goes through QFile, whose encoding does not keep a lone surrogate as its
    // original byte, so this file is created with the system call.
    const int handle = ::open(PathToSystem(latin1)->constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(handle, 0);
    ::close(handle);
    ASSERT_TRUE(QDir().mkpath(FFolder.Path("d")));
    const QString latin1Folder = PathFromSystem(folder + "/d/\xE9t\xE9");
    ASSERT_EQ(::mkdir(PathToSystem(latin1Folder)->constData(), 0755), 0);

    FDrop->SetAllowDir(true);
    EXPECT_EQ(Drop({latin1Folder, latin1}), (QStringList{"folder " + Name(latin1Folder), "file " + Name(latin1),
                                                         "complete " + Name(latin1) + " files=1 folders=1"}));
    EXPECT_EQ(FDrop->FileName(), latin1);
    // Going back to bytes proves that the path handed on opens the file that was dropped, with
    // 0xE9 intact.
    EXPECT_EQ(PathToSystem(FDrop->FileName()), folder + "/caf\xE9.btdx");
}

// Each completion sees the drop it completes, even when another drop comes in before it runs.
TEST_F(DropTarget, EachCompletionSeesItsOwnDropWhenDropsComeTogether) {
    const QString one = File("one.btdx");
    const QString two = File("two.btdx");
    FLog.clear();
    EXPECT_TRUE(DropPaths(&FWindow, {one}));
    // The first drop's completion is still queued when this one arrives. It must later report
    // one.btdx with one file, not the two files of the newer drop, so each completion needs its
    // own copy of the lists.
    EXPECT_TRUE(DropPaths(&FWindow, {two, one}));
    QCoreApplication::processEvents();
    EXPECT_EQ(FLog, (QStringList{"file one.btdx", "file two.btdx", "file one.btdx",
                                 "complete one.btdx files=1 folders=0", "complete two.btdx files=2 folders=0"}));
    // With both completions done, the newest drop is the one that stays visible.
    EXPECT_EQ(FDrop->FileName(), two);
}

TEST_F(DropTarget, DragsWithoutLocalFilesAreRefusedAndPassedOn) {
    EXPECT_EQ(Drop({"https://example.invalid/a.btdx"}), QStringList{});
    EXPECT_FALSE(FAccepted);

    QMimeData text;
    text.setText("just text");
    // DropPaths builds its data from paths, so a drag holding only text has to be sent by hand.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FWindow, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// The program only reads what is dropped: telling a source that its files were moved would have it
// delete them.
TEST_F(DropTarget, ADropIsAlwaysACopyWhateverTheSourceProposes) {
    const QString archive = File("a.btdx");
    struct Case {
        const char* Label;
        Qt::DropActions Offered;
        Qt::KeyboardModifiers Keys;
        Qt::DropAction Proposed;
        bool Taken;
    };
    // The held keys choose which of the offered actions Qt proposes. The target must answer with a
    // copy whenever one is offered, and refuse when none is, as in the last two rows.
    const Case cases[] = {
        {"a copy", Qt::CopyAction, Qt::NoModifier, Qt::CopyAction, true},
        {"a move proposed, a copy offered", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, Qt::MoveAction, true},
        {"a link proposed, a copy offered", Qt::CopyAction | Qt::LinkAction, Qt::AltModifier, Qt::LinkAction, true},
        {"only a move offered", Qt::MoveAction, Qt::NoModifier, Qt::MoveAction, false},
        {"a move or a link offered", Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier, Qt::MoveAction, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        FLog.clear();
        QMimeData probe;
        // Builds an event with the same offer and keys and asks Qt what it proposes, so a row
        // whose keys do not lead to its labelled action fails here and not in a misleading place
        // later.
        EXPECT_EQ(QDragEnterEvent(QPoint(), c.Offered, &probe, Qt::LeftButton, c.Keys).proposedAction(), c.Proposed)
            << "the case proposes what its label says";
        const DragAnswers answers = DragPaths(&FWindow, {archive}, c.Offered, c.Keys);
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.EnterAccepted, c.Taken);
        if (c.Taken) {
            // Enter, move and drop are each checked, because a move in the final answer alone
            // would be enough to mislead the source.
            EXPECT_EQ(answers.EnterAction, Qt::CopyAction);
            EXPECT_TRUE(answers.MoveAccepted);
            EXPECT_EQ(answers.MoveAction, Qt::CopyAction);
            EXPECT_TRUE(answers.DropAccepted);
            EXPECT_EQ(answers.DropAction, Qt::CopyAction);
            EXPECT_EQ(FLog, (QStringList{"file a.btdx", "complete a.btdx files=1 folders=0"}));
        } else {
            EXPECT_EQ(FLog, QStringList{});
        }
    }

    // A drop that arrives without an enter the target took (as some sources send it) is refused too.
    FLog.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(archive)});
    // Sent without any enter event before it, so the drop handler has to check the offered actions
    // itself and cannot rely on an earlier refusal.
    QDropEvent drop(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&FWindow, &drop);
    QCoreApplication::processEvents();
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(FLog, QStringList{});
}

TEST_F(DropTarget, MovingToAnotherControlGivesTheFirstBackWhatItHad) {
    const QString archive = File("a.btdx");
    // Giving back and attaching again would be easy to get wrong here, so a drop follows to show
    // the window still takes files.
    FDrop->SetControl(&FWindow); // the control already attached: nothing changes
    // Two lines mean the file event and its completion.
    EXPECT_EQ(Drop({archive}).size(), 2);

    QWidget other;
    FDrop->SetControl(&other);
    EXPECT_EQ(FDrop->Control(), &other);
    // A plain widget does not accept drops, so false is the state the window had before the
    // component attached.
    EXPECT_FALSE(FWindow.acceptDrops());
    EXPECT_TRUE(other.acceptDrops());
    EXPECT_EQ(Drop({archive}), QStringList{});
    EXPECT_FALSE(FAccepted);
    EXPECT_EQ(Drop({archive}, &other).size(), 2);

    // Null selects the owner instead of leaving the component detached. It also frees the local
    // widget before that widget goes out of scope.
    FDrop->SetControl(nullptr); // back to the owner
    EXPECT_FALSE(other.acceptDrops());
    EXPECT_EQ(Drop({archive}).size(), 2);
}

TEST_F(DropTarget, AControlThatOutlivesTheComponentGetsItsDropsBack) {
    QWidget survivor;
    // On the heap, so that it can be destroyed while the widget it is attached to lives on.
    auto* drop = new TDragDrop(&FWindow);
    drop->SetControl(&survivor);
    EXPECT_TRUE(survivor.acceptDrops());
    delete drop;
    EXPECT_FALSE(survivor.acceptDrops());
    EXPECT_FALSE(DropPaths(&survivor, {File("a.btdx")}));
}

TEST_F(DropTarget, ExceptionsReachTheApplicationAfterTheDropIsReleased) {
    const QString one = File("one.btdx");
    const QString two = File("two.btdx");
    // Replaces the fixture's logging handler, so from here on the test looks at the lists and
    // errors, not at the log.
    FDrop->SetOnDropFile([&](QObject*, const QString& path, bool) {
        if (path == two)
            throw std::runtime_error("drop failed");
    });
    Drop({one, two});
    EXPECT_TRUE(FAccepted);
    // Taking the errors empties the list, which TearDown needs to find empty.
    EXPECT_EQ(RecordingApplication::Instance().TakeErrors(), QStringList{"drop failed"});
    // The first path was listed after its event returned; the second threw before it could be. No
    // completion ran either, as that would have emptied the list.
    EXPECT_EQ(FDrop->Files(), QStringList{one}); // the drop ended at the failing path

    FDrop->SetOnDropFile({});
    FDrop->SetOnDropFilesComplete([](QObject*) { throw std::runtime_error("open failed"); });
    Drop({two, one});
    EXPECT_TRUE(FAccepted);
    EXPECT_EQ(RecordingApplication::Instance().TakeErrors(), QStringList{"open failed"});
    EXPECT_EQ(FDrop->FileName(), two);
    // The list starts afresh with this drop: one.btdx, left over from the failed drop, appears
    // once and in its new place.
    EXPECT_EQ(FDrop->Files(), (QStringList{two, one})); // kept until the next drop

    // Without a handler the completion still runs and clears the lists.
    FDrop->SetOnDropFilesComplete({});
    Drop({one});
    EXPECT_TRUE(FDrop->Files().isEmpty());
}

} // namespace
