/*
 * Keeps every registered widget's pointer in step with one busy count. Each registration
 * re-applies all pointers, while the busy calls re-apply only when the count passes between zero
 * and one, so nested busy spans share one wait pointer.
 */
#include "app/window_pointer.h"

namespace veilmark {

WindowPointer::WindowPointer(QWidget& window) : window_(window) {}

void WindowPointer::SetHandCursor(const QCursor& hand) {
    hand_ = hand;
    Apply();
}

void WindowPointer::AddPushButton(QWidget& button) {
    pushButtons_.emplace_back(&button);
    Apply();
}

void WindowPointer::AddOwnPointer(QWidget& widget) {
    // The widget's pointer at this moment is kept as its resting pointer, so it must be set before
    // this call.
    ownPointers_.emplace_back(&widget, widget.cursor());
    Apply();
}

void WindowPointer::BeginBusy() {
    if (++busyCount_ == 1) {
        Apply();
    }
}

void WindowPointer::EndBusy() {
    // An unmatched EndBusy leaves the count at zero.
    if (busyCount_ > 0 && --busyCount_ == 0) {
        Apply();
    }
}

void WindowPointer::Apply() {
    const bool busy = IsBusy();
    if (busy) {
        window_.setCursor(Qt::WaitCursor);
    } else {
        window_.unsetCursor();
    }
    for (const QPointer<QWidget>& button : pushButtons_) {
        if (button) {
            button->setCursor(busy ? QCursor(Qt::WaitCursor) : hand_);
        }
    }
    for (const auto& [widget, resting] : ownPointers_) {
        if (widget) {
            widget->setCursor(busy ? QCursor(Qt::WaitCursor) : resting);
        }
    }
}

}  // namespace veilmark
