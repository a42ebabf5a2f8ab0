#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QDropEvent;

// Called once per accepted path of a drop; IsFile is false for a folder.
using TDragDropEvent = std::function<void(QObject* Sender, const QString& Path, bool IsFile)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Makes one widget accept files dropped from the desktop, reports every accepted path through
// OnDropFile, and signals the end of each drop that accepted a file through OnDropFilesComplete.
// Its owner (the QObject parent) destroys it. It knows nothing of what the files are for.
//
// The drop is finished and handed back to the desktop before OnDropFilesComplete runs (from the
// event loop), so a slow completion or an error box it raises never keeps the drag source waiting.
// Exceptions from either event reach the application's error box, never Qt's frames.
class TDragDrop : public QObject {
    Q_OBJECT

public:
    explicit TDragDrop(QObject* AOwner);
    ~TDragDrop() override;

    // The owner's layout is complete: with no control set, attach to the owner itself.
    void Loaded();

    bool AllowDir() const { return FAllowDir; }
    void SetAllowDir(bool Value) { FAllowDir = Value; }
    bool AllowFile() const { return FAllowFile; }
    void SetAllowFile(bool Value) { FAllowFile = Value; }

    QWidget* Control() const { return FControl; }
    // Attaches to Value (the owner when null), giving a previous control back what it had.
    void SetControl(QWidget* Value);

    void SetOnDropFile(TDragDropEvent Handler) { FOnDropFile = std::move(Handler); }
    void SetOnDropFilesComplete(TNotifyEvent Handler) { FOnDropFilesComplete = std::move(Handler); }

    // The first file accepted by the last drop that accepted any file.
    const QString& FileName() const { return FFileName; }
    // The folders and files accepted by the drop being handled; empty between drops.
    const QStringList& Directories() const { return FDirectories; }
    const QStringList& Files() const { return FFiles; }

protected:
    // Takes the control's drag-and-drop events; every other event goes on unchanged.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    void WMDropFiles(const QDropEvent& Drop);
    void DoDropFile(const QString& Path, bool IsFile);
    void DoDropFilesComplete();

private:
    // What one drop accepted, kept until its completion runs.
    struct TDropped {
        QString FileName;
        QStringList Files;
        QStringList Directories;
    };

    void Detach();
    void CompleteDrop(const TDropped& Dropped);

    bool FAllowDir = false;
    bool FAllowFile = true;
    bool FOrgAcceptDrops = false; // what the control accepted before it was attached
    QPointer<QWidget> FControl;
    QStringList FDirectories;
    QStringList FFiles;
    QString FFileName;
    TDragDropEvent FOnDropFile;
    TNotifyEvent FOnDropFilesComplete;
};
