#include "app/VorlixMain.h"

#include "app/MainUnit.h"
#include "app/SignalHandover.h"
#include "app/WindowIcon.h"
#include "device/VendorLibrary.h"
#include "session/DeviceData.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {

bool DisplayAvailable() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

// Every window and box carries the program's icon, and the desktop matches the windows to
// the menu entry vorlix.desktop.
void ShowAsTheDesktopsVorlix() {
    QApplication::setWindowIcon(VorlixIcon());
    QGuiApplication::setDesktopFileName("vorlix");
}

// Tells the user why the program cannot start: on stderr always, and in a box where a
// display shows it.
void ReportBindingFailure(int argc, char **argv, const std::string &error) {
    std::fprintf(stderr, "vorlix: %s\n", error.c_str());
    if (!DisplayAvailable())
        return;
    QApplication app(argc, argv);
    ShowAsTheDesktopsVorlix();
    if (QGuiApplication::platformName() == "offscreen")
        return;
    QMessageBox box(QMessageBox::Critical, "Vorlix", QString::fromLatin1(error), QMessageBox::Ok);
    box.exec();
}

} // namespace

int VorlixMain(int argc, char **argv) {
    TVendorLibrary library;
    std::string error;
    if (!library.Bind(TVendorLibrary::FileName, error)) {
        ReportBindingFailure(argc, argv, error);
        return 1;
    }

    // The record of the device the window holds, for as long as the window lives.
    TDeviceData deviceData;
    int status = 0;
    {
        QApplication app(argc, argv);
        ShowAsTheDesktopsVorlix();
        TSignalHandover handover;
        // Any argument that Qt did not take for itself turns on the debug pane.
        const bool debugMode = QCoreApplication::arguments().size() > 1;
        TForm1 Form1(library, deviceData, debugMode);
        // A signal is Close: at once when idle, at the next pass boundary during a command.
        // Before the window shows it ends the detection (a message box's loop included).
        QObject::connect(&handover, &TSignalHandover::Signalled, &Form1, [&Form1] {
            if (Form1.isVisible())
                Form1.close();
            else
                QCoreApplication::exit();
        });
        if (Form1.FormCreate() && handover.Received() == 0) {
            Form1.show();
            status = QApplication::exec();
        }
        if (handover.Received() != 0)
            status = SignalExitStatusBase + handover.Received();
    }
    library.Unbind();
    return status;
}
