#include "DragDropXE.h"

#include "ExceptionBoundary.h"
#include "SystemPath.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

bool CarriesLocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

// The path a file URL names, as the bytes the desktop sent. QUrl::toLocalFile() would decode them
// as UTF-8 first, and a name in another encoding would then name no file. A host is kept as
// toLocalFile() keeps it.
QString LocalPath(const QUrl& url) {
    QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (const QString host = url.host(QUrl::FullyEncoded); !host.isEmpty())
        bytes.prepend("//" + host.toLatin1() + (bytes.startsWith('/') ? "" : "/"));
    return PathFromSystem(bytes);
}

// A path whose attributes cannot be read counts as a folder, so it is never opened as a file.
bool IsFolder(const QString& path) {
    return PathKind(path) != TPathKind::File;
}

// The program only reads what is dropped on it: every drag it takes is a copy, whatever the
// source proposes, so that no source deletes its files on the strength of a move. A drag that
// offers no copy is not one to take.
bool TakeAsCopy(QDropEvent* drag) {
    if (!CarriesLocalFiles(drag->mimeData()) || !(drag->possibleActions() & Qt::CopyAction))
        return false;
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    return true;
}

bool IsAncestorOf(const QObject* ancestor, const QObject* object) {
    for (const QObject* o = object; o != nullptr; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

} // namespace

TDragDrop::TDragDrop(QObject* AOwner) : QObject(AOwner) {}

TDragDrop::~TDragDrop() {
    // A control that owns this component is being destroyed with it and needs nothing back; one
    // that outlives it gets its own drop handling back.
    if (FControl && !IsAncestorOf(FControl, this))
        Detach();
}

void TDragDrop::Loaded() {
    if (!FControl)
        SetControl(nullptr);
}

void TDragDrop::SetControl(QWidget* Value) {
    if (Value == nullptr)
        Value = qobject_cast<QWidget*>(parent());
    if (Value == FControl)
        return;
    Detach();
    FControl = Value;
    if (!FControl)
        return;
    FOrgAcceptDrops = FControl->acceptDrops();
    FControl->installEventFilter(this);
    FControl->setAcceptDrops(true);
}

void TDragDrop::Detach() {
    if (!FControl)
        return;
    FControl->removeEventFilter(this);
    FControl->setAcceptDrops(FOrgAcceptDrops);
    FControl = nullptr;
}

bool TDragDrop::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != FControl)
        return QObject::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: return TakeAsCopy(static_cast<QDragMoveEvent*>(Event));
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(Event);
        if (!TakeAsCopy(drop))
            return false;
        // Returning releases the drop; whatever follows runs from the event loop afterwards.
        const bool handled = GuardedLater([&] { WMDropFiles(*drop); });
        // The drop's paths go with the call: another drop may come in before it runs.
        if (handled && !FFiles.isEmpty()) {
            const auto complete = [this, dropped = TDropped{FFileName, FFiles, FDirectories}] {
                Guarded([&] { CompleteDrop(dropped); });
            };
            QMetaObject::invokeMethod(this, complete, Qt::QueuedConnection);
        }
        return true;
    }
    default: return QObject::eventFilter(Watched, Event);
    }
}

void TDragDrop::WMDropFiles(const QDropEvent& Drop) {
    FFileName.clear();
    FDirectories.clear();
    FFiles.clear();
    for (const QUrl& url : Drop.mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = LocalPath(url);
        if (IsFolder(path)) {
            if (FAllowDir) {
                DoDropFile(path, false);
                FDirectories.append(path);
            }
        } else if (FAllowFile) {
            DoDropFile(path, true);
            FFiles.append(path);
        }
    }
    if (FFiles.isEmpty())
        FDirectories.clear();
    else
        FFileName = FFiles.first();
}

// The completion sees the drop it completes. One that throws leaves the lists holding the drop's
// paths until the next drop.
void TDragDrop::CompleteDrop(const TDropped& Dropped) {
    FFileName = Dropped.FileName;
    FFiles = Dropped.Files;
    FDirectories = Dropped.Directories;
    DoDropFilesComplete();
    FDirectories.clear();
    FFiles.clear();
}

void TDragDrop::DoDropFile(const QString& Path, bool IsFile) {
    if (FOnDropFile)
        FOnDropFile(this, Path, IsFile);
}

void TDragDrop::DoDropFilesComplete() {
    if (FOnDropFilesComplete)
        FOnDropFilesComplete(this);
}
