/*
 * Gives the window and its radio buttons, check boxes, group boxes and labels the button colour as
 * their background, then puts the skin's style sheet on the window; with no skin file nothing
 * changes.
 */
#include "app/skin.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

#include "app/folders.h"
#include "app/whole_file.h"

namespace veilmark {
namespace {

void PaintWithButtonFace(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget.setPalette(palette);
    // Without auto-fill a child widget does not paint its Window colour, so the new background
    // would not show.
    widget.setAutoFillBackground(true);
}

template <class Kind>
void PaintAllWithButtonFace(QWidget& window) {
    for (Kind* child : window.findChildren<Kind*>()) {
        PaintWithButtonFace(*child);
    }
}

}  // namespace

bool ApplySkin(QWidget& window, const QString& appFolder) {
    const QString path = InAppFolder(appFolder, QString::fromLatin1(kSkinFile));
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    // Read before any palette change, so a read that throws leaves the window untouched.
    const QString styleSheet = QString::fromUtf8(ReadWholeFile(path));
    PaintWithButtonFace(window);
    PaintAllWithButtonFace<QRadioButton>(window);
    PaintAllWithButtonFace<QCheckBox>(window);
    PaintAllWithButtonFace<QGroupBox>(window);
    PaintAllWithButtonFace<QLabel>(window);
    window.setStyleSheet(styleSheet);
    return true;
}

}  // namespace veilmark
