#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// To the system a path is a string of bytes; to the program it is a QString. These functions
// translate between the two without loss: bytes that are not UTF-8 (a name from an older system or
// a removable disk, say) travel in the string as U+DC80..U+DCFF, one code point per byte, so that
// the file the desktop named is the file that is opened. A string that may hold such escapes never
// reaches a Qt function that takes a path: Qt would encode the escapes as text and name another
// file. Every open, stat and create of the program goes through PathToSystem.

// The string for the bytes the system gave.
QString PathFromSystem(QByteArrayView bytes);

// The bytes to give the system, or nothing when no file can have that name: a U+0000 (the system
// would end the name there, and so name another file), or a surrogate that stands for no byte.
std::optional<QByteArray> PathToSystem(const QString& path);

// The path as a person reads it: each byte that is not UTF-8, and each character no file name can
// hold, shows as U+FFFD.
QString ReadablePath(const QString& path);

// Whether path is text through and through, as Qt's own file functions and dialogs need it.
bool IsTextPath(const QString& path);

enum class TPathKind { Missing, Folder, File };

// What path names now, asked of the system with the path's own bytes. A path whose attributes
// cannot be read, or that no file can have, is Missing; File is anything but a folder.
TPathKind PathKind(const QString& path);
