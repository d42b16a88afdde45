#pragma once

#include <QProgressBar>
#include <QString>

namespace veilmark {

// A progress bar whose text line is shown exactly as given: a file name with "%p" or "%v" in it
// must not turn into numbers, as a format string would.
class CaptionProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CaptionProgressBar(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    QString text() const override { return caption_; }

private:
    QString caption_;
};

}  // namespace veilmark
