#include "TApplication.h"

#include "Errors.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

namespace {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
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
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

void TApplication::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, Title(), BoxText(message), QMessageBox::Ok, activeWindow());
    box.setObjectName("ErrorBox");
    box.exec();
}
