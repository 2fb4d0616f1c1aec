/*
 * Builds the main window with its controls at fixed places and re-places the size-following ones
 * on each resize. Its TPanes side writes to the device and debug panes and reads the four region
 * boxes for the commands. Erase and Dump go through RunCommand, which hands each to the
 * TCommandGate. closeEvent asks the same gate whether the window may close now. FormCreate finds
 * the device through OpenHeldDevice, prompting with a Retry/Cancel box while detection fails.
 */
#include "app/MainUnit.h"

#include "app/MessageBox.h"
#include "app/WindowAccessibility.h"
#include "window/CautionText.h"
#include "session/HeldDevice.h"
#include "window/WindowLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Tab moves focus instead of typing a tab, so the tab order set in CreateControls also passes
// through the panes; long words break anywhere rather than overflowing the pane's width.
QPlainTextEdit *MakePane(QWidget *parent, const char *name, const char *accessibleName) {
    auto *pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setAccessibleName(accessibleName);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    pane->setTabChangesFocus(true);
    pane->document()->setDocumentMargin(2);
    return pane;
}

// Every box shares left 192 and width 185; CreateControls spaces their tops 24 pixels apart (8,
// 32, 56, 80). In captions "&" marks the shortcut letter and "&&" shows a literal ampersand.
QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const char *caption, int top, bool checked) {
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(name);
    box->setGeometry(192, top, 185, 17);
    box->setChecked(checked);
    return box;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const char *caption, const QRect &place) {
    auto *button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

QRect Rect(const TPlace &place) { return QRect(place.Left, place.Top, place.Width, place.Height); }

// Block n of the pane's document is line n; callers check n against blockCount first, since a
// number past the end gives an invalid block.
QTextCursor CursorAtLine(QPlainTextEdit *pane, int n) { return QTextCursor(pane->document()->findBlockByNumber(n)); }

} // namespace

// CreateControls must run before resize, because resizeEvent places controls through pointers that
// stay null until then.
TForm1::TForm1(const TVendorLibrary &library, TDeviceData &deviceData, bool debugMode, QWidget *parent)
    : QWidget(parent), device_(library, deviceData), debugMode_(debugMode) {
    // Before anything that could make Qt build the window's accessible interface.
    AnnounceAsWindow(this);
    setObjectName("Form1");
    setWindowTitle("Vorlix");
    CreateControls();
    resize(ClientWidth, ClientHeight);
    // With no primary screen the window keeps Qt's default place. Otherwise it is centred in the
    // available area: a 400 by 300 window on 1920 by 1040 gets its top-left at (760, 370).
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Only controls whose place never changes get their final geometry here; PlaceAnchoredControls
// sets the rest.
void TForm1::CreateControls() {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // A narrow face keeps each caution line on one line of the 185-pixel pane.
    QFont face;
    face.setFamilies({"MS Sans Serif", "Liberation Sans Narrow", "DejaVu Sans Condensed"});
    face.setPixelSize(11);
    setFont(face);

    DeviceMemo = MakePane(this, "DeviceMemo", "Device information");
    // Its lines wrap at the pane's width; a line that ends near the right edge can still leave
    // the text layout a pixel or two wider than the pane, which must not bring up a bar.
    DeviceMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DeviceMemo->setPlainText(QString::fromLatin1(CautionText));

    // Bulk and User start checked; Plug & Play and Serial Number start unchecked.
    PNPCheck = MakeCheckBox(this, "PNPCheck", "&Plug && Play (CAUTION)", 8, false);
    FirmCheck = MakeCheckBox(this, "FirmCheck", "&Bulk Area (Recommended)", 32, true);
    SNCheck = MakeCheckBox(this, "SNCheck", "&Serial Number (Not Recommended)", 56, false);
    UserCheck = MakeCheckBox(this, "UserCheck", "&User Area (Recommended)", 80, true);

    butErase = MakeButton(this, "butErase", "Erase Checked Regions", QRect(192, 104, 137, 25));
    connect(butErase, &QPushButton::clicked, this, &TForm1::butEraseClick);

    butClose = MakeButton(this, "butClose", "Close", QRect(192, 272, 73, 25));
    connect(butClose, &QPushButton::clicked, this, &TForm1::butCloseClick);
    // Esc presses Close, as the cancel button of a dialog would.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, butClose, &QPushButton::click);

    // It stays hidden until ShowDebug. DebugVisible uses isVisibleTo, so it reads true as soon as
    // ShowDebug has run, even before the window itself shows.
    memoDebug = MakePane(this, "memoDebug", "Debug output");
    memoDebug->hide();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setFocusPolicy(Qt::NoFocus);

    butDump = MakeButton(this, "butDump", "Display contents of EEPROM", QRect(272, 272, 153, 25));
    connect(butDump, &QPushButton::clicked, this, &TForm1::butDumpClick);

    // Hidden widgets such as memoDebug are skipped by Qt's focus chain.
    setTabOrder(DeviceMemo, PNPCheck);
    setTabOrder(PNPCheck, FirmCheck);
    setTabOrder(FirmCheck, SNCheck);
    setTabOrder(SNCheck, UserCheck);
    setTabOrder(UserCheck, butErase);
    setTabOrder(butErase, butClose);
    setTabOrder(butClose, memoDebug);
    setTabOrder(memoDebug, butDump);
}

void TForm1::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    PlaceAnchoredControls();
}

// AnchoredPlaces derives the rectangles from the current width and height; the check boxes and
// Erase keep the places CreateControls gave them.
void TForm1::PlaceAnchoredControls() {
    const TAnchoredPlaces places = AnchoredPlaces(width(), height());
    DeviceMemo->setGeometry(Rect(places.DeviceMemo));
    StatusBar1->setGeometry(Rect(places.StatusBar1));
    butClose->setGeometry(Rect(places.butClose));
    butDump->setGeometry(Rect(places.butDump));
    memoDebug->setGeometry(Rect(places.memoDebug));
}

bool TForm1::FormCreate() {
    // Only Retry continues detection; Cancel or a dismissed box yields IDCANCEL, which ends it.
    const auto askRetry = [](const TDetectionMessage &message) {
        return ShowMessageBox(message.Text, message.Caption, MB_RETRYCANCEL) == IDRETRY;
    };
    return OpenHeldDevice(*this, device_, askRetry, debugMode_);
}

// When Run returns true, the window closes once the command has returned.
template <typename Command> void TForm1::RunCommand(Command command) {
    if (commands_.Run(command))
        close();
}

void TForm1::butEraseClick() {
    RunCommand([this] { device_.Erase(*this); });
}

void TForm1::butDumpClick() {
    RunCommand([this] { device_.Dump(*this); });
}

void TForm1::butCloseClick() { close(); }

// RequestClose returns false while a command is running.
void TForm1::closeEvent(QCloseEvent *event) {
    if (!commands_.RequestClose()) {
        // The running command stops at its next pass boundary and closes the window then.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Each byte of the string becomes one character, read as Latin-1.
void TForm1::AppendDeviceLine(const std::string &line) { DeviceMemo->appendPlainText(QString::fromLatin1(line)); }

// The text goes in at the start of line n and that block is then split. For lines A, B, inserting
// X at 1 gives "XB", which splits into A, X, B. Any n at or past the end appends instead.
void TForm1::InsertDeviceLine(int n, const std::string &line) {
    if (n >= DeviceMemo->blockCount()) {
        AppendDeviceLine(line);
        return;
    }
    QTextCursor cursor = CursorAtLine(DeviceMemo, n);
    cursor.insertText(QString::fromLatin1(line));
    cursor.insertBlock();
}

// Line n is selected to its end and replaced by the new text. For lines A, B, replacing 1 with Y
// gives A, Y. An n past the end changes nothing.
void TForm1::ReplaceDeviceLine(int n, const std::string &line) {
    if (n >= DeviceMemo->blockCount())
        return;
    QTextCursor cursor = CursorAtLine(DeviceMemo, n);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromLatin1(line));
}

void TForm1::AppendDebugLine(const std::string &line) { memoDebug->appendPlainText(QString::fromLatin1(line)); }

void TForm1::ClearDebug() { memoDebug->clear(); }

bool TForm1::DebugVisible() const { return memoDebug->isVisibleTo(this); }

void TForm1::ShowDebug() { memoDebug->show(); }

bool TForm1::IsChecked(TRegionBox box) const {
    switch (box) {
    case TRegionBox::PlugAndPlay:
        return PNPCheck->isChecked();
    case TRegionBox::Bulk:
        return FirmCheck->isChecked();
    case TRegionBox::Serial:
        return SNCheck->isChecked();
    case TRegionBox::User:
        return UserCheck->isChecked();
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// Runs the events queued so far, so a click on Close during a command reaches closeEvent and the
// gate.
void TForm1::ProcessPendingEvents() { QCoreApplication::processEvents(); }
