/* Veilmark's skin: a Qt style sheet applied to the main window (and the boxes it opens).
   The window keeps the button-face colour the program gives it; this sheet shapes the rest. */

QGroupBox {
    border: 1px solid #b7c3cb;
    border-radius: 4px;
    margin-top: 7px;
}

QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
    color: #1d4a63;
}

QGroupBox#outputFolderFrame {
    margin-top: 0;
    border-color: #cdd6dc;
}

QPushButton {
    color: #1c2a33;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fdfefe, stop: 1 #e2e8ec);
    border: 1px solid #9eafbb;
    border-radius: 4px;
    padding: 0 6px;
}

QPushButton:hover {
    border-color: #27607d;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #eaf2f7);
}

QPushButton:pressed {
    background-color: #d3e1ea;
}

/* Focus shows as a two-pixel amber ring on every control the keyboard reaches, clear beside the
   blues of hover and selection. */
QPushButton:focus {
    border: 2px solid #e08a00;
}

QPushButton:disabled {
    color: #98a4ab;
    border-color: #c7d0d6;
}

QPushButton#startButton {
    color: #ffffff;
    font-weight: bold;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #32779a, stop: 1 #245a76);
    border-color: #1d4a63;
}

QPushButton#startButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #3a85ab, stop: 1 #2a6685);
}

QPushButton#startButton:pressed {
    background-color: #1d4a63;
}

QPushButton#startButton:focus {
    border: 2px solid #e08a00;
}

QLineEdit {
    color: #1c2a33;
    background: #ffffff;
    border: 1px solid #9eafbb;
    border-radius: 3px;
    padding: 0 4px;
    selection-background-color: #27607d;
}

QLineEdit:focus {
    border: 2px solid #e08a00;
}

QLineEdit:disabled {
    color: #8a969d;
    background: #e8ecef;
    border-color: #c7d0d6;
}

QTreeView {
    color: #1c2a33;
    background: #ffffff;
    border: 1px solid #9eafbb;
    selection-background-color: #27607d;
    selection-color: #ffffff;
}

QTreeView:focus {
    border: 2px solid #e08a00;
}

QRadioButton {
    border: 1px solid transparent;
    border-radius: 3px;
}

QRadioButton:focus {
    border: 1px solid #e08a00;
    background-color: #fdf1dc;
}

QHeaderView::section {
    color: #1c2a33;
    background: #e2e8ec;
    border: none;
    border-right: 1px solid #b7c3cb;
    border-bottom: 1px solid #b7c3cb;
    padding: 2px 6px;
}

QProgressBar {
    color: #1c2a33;
    background: #ffffff;
    border: 1px solid #9eafbb;
    border-radius: 4px;
    text-align: center;
}

QProgressBar::chunk {
    background-color: #9cc9de;
    border-radius: 3px;
}

QToolTip {
    color: #1c2a33;
    background: #fbfcdc;
    border: 1px solid #9eafbb;
    padding: 2px;
}
