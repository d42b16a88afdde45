#include "app/qt_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/app_title.h"

namespace veilmark {
namespace {

// The texts keep the program's own line breaks (CR LF, or bare CRs); Qt breaks lines at LF only.
QString WithLineFeeds(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

int ShowBox(QWidget* window, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, WithLineFeeds(text), buttons, window);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

}  // namespace

void QtDialogs::Message(const QString& text) {
    ShowBox(window_, QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok);
}

bool QtDialogs::Question(const QString& text) {
    return ShowBox(window_, QMessageBox::NoIcon, ApplicationTitle(), text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::Report(const QString& text, const QString& title) {
    ShowBox(window_, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

QStringList QtDialogs::OpenFiles(const QString& title, const QStringList& filters) {
    QStringList chosen =
        QFileDialog::getOpenFileNames(window_, title, QString(), filters.join(QLatin1String(";;")));
    for (QString& path : chosen) {
        path = QDir::toNativeSeparators(path);
    }
    return chosen;
}

QString QtDialogs::PickFolder(const QString& title, const QString& startFolder) {
    const QString start = QFileInfo(startFolder).isDir() ? startFolder : QString();
    const QString chosen =
        QFileDialog::getExistingDirectory(window_, title, start, QFileDialog::ShowDirsOnly);
    return PickedFolderPath(chosen);
}

QString QtDialogs::InputText(const QString& prompt, const QString& proposal) {
    bool accepted = false;
    const QString answer = QInputDialog::getText(window_, ApplicationTitle(), WithLineFeeds(prompt),
                                                 QLineEdit::Normal, proposal, &accepted);
    return accepted ? answer : QString();
}

void QtDialogs::OpenFolder(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString PickedFolderPath(const QString& chosen) {
    if (chosen.isEmpty()) {
        return {};
    }
    // cleanPath drops a trailing separator but keeps a root's.
    return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}

}  // namespace veilmark
