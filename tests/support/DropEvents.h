#pragma once

#include "SystemPath.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// What a target answered each event of a drag: whether it took the drag, and the action it told
// the source it would perform (the source deletes its file when told Qt::MoveAction).
struct DragAnswers {
    bool EnterAccepted = false;
    Qt::DropAction EnterAction = Qt::IgnoreAction;
    bool MoveAccepted = false;
    Qt::DropAction MoveAction = Qt::IgnoreAction;
    bool DropAccepted = false;
    Qt::DropAction DropAction = Qt::IgnoreAction;
};

// The URL a file manager sends for path: its bytes, percent-encoded, whatever their encoding.
inline QUrl FileUrl(const QString& path) {
    return QUrl::fromEncoded("file://" + PathToSystem(path).value_or("").toPercentEncoding("/"));
}

// Sends target the events of a drag that enters, moves and drops the given paths, offering the
// actions a source offers, with the keys held that make Qt propose one of them (Shift proposes a
// move, as in a file manager). A drag whose enter is refused goes no further.
inline DragAnswers DragPaths(QWidget* target, const QStringList& paths, Qt::DropActions offered = Qt::CopyAction,
                             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << (path.contains("://") ? QUrl(path) : FileUrl(path));
    data.setUrls(urls);
    const QPoint at(5, 5);
    DragAnswers answers;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &enter);
    answers.EnterAccepted = enter.isAccepted();
    answers.EnterAction = enter.dropAction();
    if (!answers.EnterAccepted)
        return answers;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &move);
    answers.MoveAccepted = move.isAccepted();
    answers.MoveAction = move.dropAction();
    QDropEvent drop(at, offered, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &drop);
    answers.DropAccepted = drop.isAccepted();
    answers.DropAction = drop.dropAction();
    return answers;
}

// Drops the paths as a copy; returns whether the target took the drop.
inline bool DropPaths(QWidget* target, const QStringList& paths) {
    return DragPaths(target, paths).DropAccepted;
}
