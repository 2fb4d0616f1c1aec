// A bare Qt program with the controls of the Vorlix window at their places, with their texts
// and face, and nothing else: no vendor library, no detection.

#include "window/CautionText.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>

// Start-time comparison program with the same geometry, texts and face as the real window.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Vorlix");
    window.setBackgroundRole(QPalette::Button);
    window.setAutoFillBackground(true);
    QFont face;
    // The first family found on the system is used, at 11 pixels.
    face.setFamilies({"MS Sans Serif", "Liberation Sans Narrow", "DejaVu Sans Condensed"});
    face.setPixelSize(11);
    window.setFont(face);
    // Height 315 is the 296 of the device memo plus the 19 of the status bar below it.
    window.resize(427, 315);

    auto *deviceMemo = new QPlainTextEdit(&window);
    deviceMemo->setGeometry(0, 0, 185, 296);
    deviceMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    deviceMemo->setPlainText(QString("Found TARQO USB-EE Simulated Device\nSN: 5A17-0C93-21E4-7B08\n"
                                     "EEPROM Mode: C2 (firmware)\n\n") +
                             QString::fromLatin1(CautionText));
    const char *boxes[] = {"&Plug && Play (CAUTION)", "&Bulk Area (Recommended)", "&Serial Number (Not Recommended)",
                           "&User Area (Recommended)"};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QCheckBox(boxes[i], &window);
        // The boxes sit 24 pixels apart, at y = 8, 32, 56 and 80; the odd ones, Bulk Area and User
        // Area, start checked.
        box->setGeometry(192, 8 + 24 * i, 185, 17);
        box->setChecked(i % 2 == 1);
    }
    (new QPushButton("Erase Checked Regions", &window))->setGeometry(192, 104, 137, 25);
    (new QPushButton("Close", &window))->setGeometry(192, 272, 73, 25);
    auto *memoDebug = new QPlainTextEdit(&window);
    memoDebug->setGeometry(192, 136, 226, 131);
    // The debug pane exists but starts hidden, so the first paint has no debug pane.
    memoDebug->hide();
    (new QStatusBar(&window))->setGeometry(0, 296, 427, 19);
    (new QPushButton("Display contents of EEPROM", &window))->setGeometry(272, 272, 153, 25);

    // Runs until the window is closed. When the first-paint probe is loaded, the program instead
    // ends at its first paint.
    window.show();
    return QApplication::exec();
}
