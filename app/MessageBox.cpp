/*
 * Routes every message box through a replaceable handler: a set handler answers, otherwise a Qt
 * box is shown.
 */
#include "app/MessageBox.h"

#include <QMessageBox>

namespace {

// A function-local static, built on first use.
TMessageBoxHandler &Handler() {
    static TMessageBoxHandler handler;
    return handler;
}

int ShowQtMessageBox(const std::string &text, const std::string &caption, unsigned buttons) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(caption), QString::fromLatin1(text));
    if (buttons == MB_RETRYCANCEL) {
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Only Retry maps to IDRETRY; OK or any other way of closing the box gives IDCANCEL.
    return box.exec() == QMessageBox::Retry ? IDRETRY : IDCANCEL;
}

} // namespace

int ShowMessageBox(const std::string &text, const std::string &caption, unsigned buttons) {
    if (Handler())
        return Handler()(text, caption, buttons);
    return ShowQtMessageBox(text, caption, buttons);
}

void SetMessageBoxHandler(TMessageBoxHandler handler) { Handler() = std::move(handler); }
