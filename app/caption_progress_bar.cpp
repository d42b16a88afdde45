/*
 * Keeps the caption that text() returns, and repaints only when the caption changes.
 */
#include "app/caption_progress_bar.h"

namespace veilmark {

CaptionProgressBar::CaptionProgressBar(QWidget* parent) : QProgressBar(parent) {}

void CaptionProgressBar::SetCaption(const QString& caption) {
    if (caption_ == caption) {
        return;
    }
    caption_ = caption;
    update();
}

}  // namespace veilmark
