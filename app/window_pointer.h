#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "app/dialogs.h"

namespace veilmark {

// The window's mouse pointer: the hand over the push buttons, the default pointer elsewhere,
// and the busy pointer while a run or a folder add works, which hovering never replaces. The
// busy pointer is the program's busy sign.
class WindowPointer final : public BusySign {
public:
    explicit WindowPointer(QWidget& window);

    // The hand shown over the push buttons; the platform's pointing hand until a cursor file is
    // loaded.
    void SetHandCursor(const QCursor& hand);
    void AddPushButton(QWidget& button);
    // A widget with a pointer of its own at rest (the text box's I-beam), busy when the window is.
    void AddOwnPointer(QWidget& widget);

    bool IsBusy() const override { return busyCount_ > 0; }
    void BeginBusy() override;
    void EndBusy() override;

    const QCursor& HandCursor() const { return hand_; }

private:
    void Apply();

    QWidget& window_;
    QCursor hand_{Qt::PointingHandCursor};
    std::vector<QPointer<QWidget>> pushButtons_;
    std::vector<std::pair<QPointer<QWidget>, QCursor>> ownPointers_;
    int busyCount_ = 0;
};

}  // namespace veilmark
