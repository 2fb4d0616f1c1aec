// The vorlix.exe that the installer put in place, on the simulator's DAVLUX.dll copied beside it
// as a user would copy the maker's: it starts, shows the identity lines, and closes. MsiTest.sh
// runs this program in its own Wine prefix and names the installed program in
// VORLIX_INSTALLED_PROGRAM.

#include "tests/support/SimulatedDevice.h"
#include "tests/win32/DrivenProgram.h"
#include "win32/ControlIds.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(InstalledProgram, StartsOnTheLibraryBesideItAndShowsTheIdentity) {
    // Copied at once: the simulator's settings below change the environment that it lives in.
    const char *named = std::getenv("VORLIX_INSTALLED_PROGRAM");
    ASSERT_NE(named, nullptr) << "VORLIX_INSTALLED_PROGRAM names no program";
    const std::string installed = named;
    TSimulatedDevice sim;
    sim.Set("PRODUCT", "TARQO EE-8K");
    sim.Set("SERIAL", "0123456789ABCDEF");
    sim.Set("MODE", "C0");

    TDrivenProgram program(installed);
    ASSERT_TRUE(program.Started()) << installed;
    HWND form = program.WaitForWindow(MainWindowClass, MainWindowCaption);
    ASSERT_NE(form, nullptr) << "no window";
    const std::vector<std::string> lines = Lines(WindowText(GetDlgItem(form, ControlId::DeviceMemo)));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"Found TARQO EE-8K", "SN: 0123-4567-89AB-CDEF", "EEPROM Mode: C0 (plain)"}));
    // The identity came from the library beside the installed program.
    EXPECT_FALSE(sim.CallLog().empty());

    Click(GetDlgItem(form, ControlId::butClose));
    EXPECT_EQ(program.WaitForExit(), 0);
}
