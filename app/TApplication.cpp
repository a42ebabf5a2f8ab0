#include "TApplication.h"

#include "Errors.h"
#include "Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>

namespace {

// A folder that can never exist: /dev/null is not a folder, so nothing can be made inside it.
constexpr auto NoSettingsFolder = "/dev/null/no-settings";

// The program keeps nothing between runs, and the settings that all the user's Qt programs share
// are not its to change: Qt's file dialog would otherwise rewrite them whenever it closes (its
// history, last folder, and the user's places in its sidebar). Pointed at a folder that cannot
// exist, Qt's own parts read no settings and write none.
void KeepNoSettings() {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QString::fromLatin1(NoSettingsFolder));
}

// Every size the resources hold (the build puts in those of the desktop files).
QIcon ProgramIcon() {
    QIcon icon;
    for (const QFileInfo& file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        icon.addFile(file.filePath());
    return icon;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    KeepNoSettings();
    // The icons live in this static library's resources, which a static link does not register.
    Q_INIT_RESOURCE(icons);
    // The desktop matches the window to its launcher and icon by this id.
    setDesktopFileName(QStringLiteral(TOLVIK_APP_ID));
    setWindowIcon(ProgramIcon());
}

QString TApplication::Title() const {
    QString name = QFileInfo(applicationFilePath()).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::BoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::bad_alloc&) {
        // Memory can run out in Qt or the standard library as well as in the program's own code.
        ShowException(QString::fromUtf8(EOutOfMemory().what()));
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QString::fromUtf8(Messages::UnknownError.data(), Messages::UnknownError.size()));
    }
}

void TApplication::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, Title(), BoxText(message), QMessageBox::Ok, activeWindow());
    box.setObjectName("ErrorBox");
    box.exec();
}
