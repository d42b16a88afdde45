#pragma once

class QPushButton;
class QRadioButton;

namespace veilmark {

// Return and Enter press the focused button as Space does: down with the key, clicked when the
// key comes up. Qt gives push buttons this only inside dialogs.
void LetReturnPressButton(QPushButton& button);

// Tab into a pair of options lands on the selected one and Tab again leaves the pair; the arrow
// keys still move between the two. Qt would stop at the first of them, where Space then changes
// the choice unasked.
void TabToSelectedOption(QRadioButton& first, QRadioButton& second);

}  // namespace veilmark
