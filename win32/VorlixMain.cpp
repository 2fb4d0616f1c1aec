#include "win32/VorlixMain.h"

#include "device/ProgramFolder.h"
#include "device/VendorLibrary.h"
#include "session/DeviceData.h"
#include "win32/MainUnit.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>

namespace {

// Tells the user why the program cannot start: on the error stream, and in a box.
void ReportBindingFailure(const std::string &error) {
    std::fprintf(stderr, "vorlix: %s\n", error.c_str());
    MessageBoxA(nullptr, error.c_str(), "Vorlix", MB_OK | MB_ICONERROR);
}

int RunMessageLoop(TForm1 &form) {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        form.Dispatch(message);
    return static_cast<int>(message.wParam);
}

} // namespace

int VorlixMain(int argc) {
    TVendorLibrary library;
    std::string error;
    if (!library.Bind(TVendorLibrary::FileName, error)) {
        // A library that is not there (or is for the other architecture) gets the place it
        // belongs in, so that whoever reads the box knows where to put the maker's.
        const std::string folder = ProgramFolder();
        if (library.LoadFailed() && !folder.empty())
            error += "\n\nThe maker's " + std::string(TVendorLibrary::FileName) +
                     " belongs in the folder of vorlix.exe:\n" + folder;
        ReportBindingFailure(error);
        return 1;
    }

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    // The record of the device the window holds, for as long as the window lives.
    TDeviceData deviceData;
    int status = 0;
    {
        // Any argument at all turns on the debug pane.
        TForm1 Form1(library, deviceData, argc > 1);
        if (!Form1.Create()) {
            ReportBindingFailure("The window could not be made.");
            status = 1;
        } else if (Form1.FormCreate()) {
            Form1.Show();
            status = RunMessageLoop(Form1);
        }
    }
    library.Unbind();
    return status;
}
