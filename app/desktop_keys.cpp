#include "app/desktop_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace veilmark {
namespace {

class ReturnAsSpace final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            return false;
        }
        QKeyEvent space(event->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier,
                        QStringLiteral(" "), key->isAutoRepeat());
        QCoreApplication::sendEvent(watched, &space);
        return true;
    }
};

}  // namespace

void LetReturnPressButton(QPushButton& button) {
    button.installEventFilter(new ReturnAsSpace(&button));
}

void TabToSelectedOption(QRadioButton& first, QRadioButton& second) {
    // Only the selected option takes Tab focus; both keep taking focus from a click. The arrow
    // keys of an exclusive pair move to the other option whatever its focus policy.
    auto follow = [&first, &second] {
        const bool oneSelected = first.isChecked() || second.isChecked();
        for (QRadioButton* option : {&first, &second}) {
            option->setFocusPolicy(!oneSelected || option->isChecked() ? Qt::StrongFocus
                                                                       : Qt::ClickFocus);
        }
    };
    QObject::connect(&first, &QRadioButton::toggled, &first, follow);
    QObject::connect(&second, &QRadioButton::toggled, &second, follow);
    follow();
}

}  // namespace veilmark
