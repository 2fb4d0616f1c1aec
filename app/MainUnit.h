#pragma once

#include "device/VendorLibrary.h"
#include "eeprom/Panes.h"
#include "window/CommandGate.h"
#include "session/DeviceData.h"
#include "session/HeldDevice.h"

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// The main window: the device pane, the four region boxes, the commands and the debug pane.
// It wires the controls to the commands; the commands work through its TPanes side.
class TForm1 : public QWidget, public TPanes {
    Q_OBJECT

public:
    TForm1(const TVendorLibrary &library, TDeviceData &deviceData, bool debugMode, QWidget *parent = nullptr);

    // Finds the device and shows its identity; false when the user gave up detecting.
    bool FormCreate();

    void AppendDeviceLine(const std::string &line) override;
    void InsertDeviceLine(int n, const std::string &line) override;
    void ReplaceDeviceLine(int n, const std::string &line) override;
    void AppendDebugLine(const std::string &line) override;
    void ClearDebug() override;
    bool DebugVisible() const override;
    void ShowDebug() override;
    bool IsChecked(TRegionBox box) const override;
    void ProcessPendingEvents() override;
    bool StopRequested() const override { return commands_.StopRequested(); }

public slots:
    void butEraseClick();
    void butDumpClick();
    void butCloseClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void PlaceAnchoredControls();
    // Runs a command unless one is already running; closes the window afterwards when the
    // user asked to close it meanwhile.
    template <typename Command> void RunCommand(Command command);

    // The device this window works on, over the record it was given.
    THeldDevice device_;
    bool debugMode_;
    TCommandGate commands_;

    QPlainTextEdit *DeviceMemo = nullptr;
    QCheckBox *PNPCheck = nullptr;
    QCheckBox *FirmCheck = nullptr;
    QCheckBox *SNCheck = nullptr;
    QCheckBox *UserCheck = nullptr;
    QPushButton *butErase = nullptr;
    QPushButton *butClose = nullptr;
    QPlainTextEdit *memoDebug = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QPushButton *butDump = nullptr;
};
