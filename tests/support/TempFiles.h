#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <stdexcept>

// A private folder for one test's files, removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder() {
        if (!FDir.isValid())
            throw std::runtime_error("cannot create a temporary folder");
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QString Root() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};
