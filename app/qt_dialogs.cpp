#include "app/qt_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>

#include "app/app_title.h"

namespace veilmark {
namespace {

// Title bars take their font from the window manager, often bolder than the box's own, and keep
// room for an icon and three buttons.
constexpr int kTitleBarMargin = 150;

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
    WidenForTitle(box);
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

QStringList QtDialogs::OpenFiles(const QString& title, const QList<FileFilter>& filters) {
    QFileDialog dialog(window_, title);
    PrepareOpenFilesDialog(dialog, filters);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    QStringList chosen = dialog.selectedFiles();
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

void WidenForTitle(QMessageBox& box) {
    // QMessageBox sizes itself from its text and ignores a minimum width; an item in its grid
    // is the one width it keeps.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarMargin;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Qt reads a filter's patterns from the last parentheses of its caption; hiding those details
// leaves the caption as written, also where it names other patterns than it means ("All Files
// (*.*)" means every file here, with or without a dot).
void PrepareOpenFilesDialog(QFileDialog& dialog, const QList<FileFilter>& filters) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList nameFilters;
    for (const FileFilter& filter : filters) {
        nameFilters.append(filter.caption + QStringLiteral(" (") + filter.patterns +
                           QLatin1Char(')'));
    }
    dialog.setNameFilters(nameFilters);
}

QString PickedFolderPath(const QString& chosen) {
    if (chosen.isEmpty()) {
        return {};
    }
    // cleanPath drops a trailing separator but keeps a root's.
    return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}

}  // namespace veilmark
