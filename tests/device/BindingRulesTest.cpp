// The binding's rules that need no library: which export names an entry is looked up by, what
// the bytes a call popped say about the convention, the architecture in a PE file's header,
// the system message with its inserts filled, and the texts of a load failure.

#include "device/EntryCall.h"
#include "device/LoadFailureText.h"
#include "device/PeMachine.h"
#include "device/SystemMessage.h"
#include "device/VendorLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(EntryExportNames, PlainFirstThenBothStdcallDecorationsWithTheArgumentBytes) {
    EXPECT_EQ(EntryExportNames("GenericVendorRead", 24, true),
              (std::vector<std::string>{"GenericVendorRead", "GenericVendorRead@24", "_GenericVendorRead@24"}));
    EXPECT_EQ(EntryExportNames("GetDevices", 0, true),
              (std::vector<std::string>{"GetDevices", "GetDevices@0", "_GetDevices@0"}));
    // Where there is one convention there are no decorations.
    EXPECT_EQ(EntryExportNames("ResolveDeviceIndex", 4, false), std::vector<std::string>{"ResolveDeviceIndex"});
}

TEST(ConventionFromPoppedBytes, NothingPoppedIsCdeclAllPoppedIsStdcallAnythingElseUnknown) {
    struct TCase {
        uint32_t popped, argumentBytes;
        TCallingConvention expected;
    };
    for (const TCase &c : std::vector<TCase>{{0, 24, TCallingConvention::Cdecl},
                                             {24, 24, TCallingConvention::Stdcall},
                                             {4, 4, TCallingConvention::Stdcall},
                                             {0, 0, TCallingConvention::Unknown},
                                             {8, 4, TCallingConvention::Unknown},
                                             {4, 24, TCallingConvention::Unknown}}) {
        EXPECT_EQ(ConventionFromPoppedBytes(c.popped, c.argumentBytes), c.expected)
            << c.popped << " of " << c.argumentBytes;
    }
}

// A DOS header pointing at a PE signature at peOffset, followed by the Machine field.
std::vector<uint8_t> PeHead(uint16_t machine, uint32_t peOffset = 0x80, std::size_t size = 0x200) {
    std::vector<uint8_t> head(size, 0);
    head[0] = 'M';
    head[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        head[0x3C + i] = static_cast<uint8_t>(peOffset >> (8 * i));
    // As much of the signature and the Machine field as fits.
    const uint8_t pe[] = {'P', 'E', 0, 0, static_cast<uint8_t>(machine), static_cast<uint8_t>(machine >> 8)};
    for (std::size_t i = 0; i < sizeof pe; ++i)
        if (peOffset <= size && i < size - peOffset)
            head[peOffset + i] = pe[i];
    return head;
}

TEST(PeMachineOf, NamesX86AndX64AndRefusesWhatIsNoWholePeHeader) {
    EXPECT_EQ(PeMachineOf(PeHead(0x014C)), TPeMachine::X86);
    EXPECT_EQ(PeMachineOf(PeHead(0x8664)), TPeMachine::X64);
    EXPECT_EQ(PeMachineOf(PeHead(0xAA64)), TPeMachine::Other);
    // The signature right at the end of what was read, with its Machine field cut off.
    EXPECT_EQ(PeMachineOf(PeHead(0x014C, 0x1FC)), TPeMachine::NotPe);
    // An offset past the end, or so large that adding to it would wrap.
    EXPECT_EQ(PeMachineOf(PeHead(0x014C, 0x400)), TPeMachine::NotPe);
    EXPECT_EQ(PeMachineOf(PeHead(0x014C, 0xFFFFFFFEu)), TPeMachine::NotPe);
    std::vector<uint8_t> notMz = PeHead(0x014C);
    notMz[0] = 'Z';
    EXPECT_EQ(PeMachineOf(notMz), TPeMachine::NotPe);
    std::vector<uint8_t> noSignature = PeHead(0x014C);
    noSignature[0x81] = 'X';
    EXPECT_EQ(PeMachineOf(noSignature), TPeMachine::NotPe);
    EXPECT_EQ(PeMachineOf({'M', 'Z'}), TPeMachine::NotPe);
    EXPECT_EQ(PeMachineOf({}), TPeMachine::NotPe);
    EXPECT_EQ(ReadPeMachine("/nonexistent/DAVLUX.dll"), TPeMachine::NotPe);
}

TEST(ExpandMessageInserts, FillsEveryInsertAndLeavesNoPercentSequence) {
    struct TCase {
        std::string message, expected;
    };
    for (const TCase &c : std::vector<TCase>{
             {"Bad EXE format for %1.\r\n", "Bad EXE format for DAVLUX.dll"},
             {"%1 is not a valid Win32 application.\r\n", "DAVLUX.dll is not a valid Win32 application"},
             {"The specified module could not be found.\r\n", "The specified module could not be found"},
             {"%1 needs %2!s! and %12%n", "DAVLUX.dll needs DAVLUX.dll and DAVLUX.dll"},
             {"100%% sure%0 and the rest", "100% sure"},
             {"a trailing %", "a trailing %"},
         }) {
        EXPECT_EQ(ExpandMessageInserts(c.message, "DAVLUX.dll"), c.expected) << c.message;
    }
}

TEST(LoadFailureText, TheMismatchNamesBothKindsAndTheZipToUseBothWays) {
    EXPECT_EQ(ArchitectureMismatchText("DAVLUX.dll", "C:\\Vorlix\\DAVLUX.dll", TPeMachine::X86, TPeMachine::X64, "0.1"),
              "C:\\Vorlix\\DAVLUX.dll is a 32-bit library, and this is the 64-bit Vorlix, which can load only a "
              "64-bit DAVLUX.dll. Use the 32-bit Vorlix with this library: vorlix-0.1-windows-x86.zip.");
    EXPECT_EQ(ArchitectureMismatchText("DAVLUX.dll", "C:\\Vorlix\\DAVLUX.dll", TPeMachine::X64, TPeMachine::X86, "0.1"),
              "C:\\Vorlix\\DAVLUX.dll is a 64-bit library, and this is the 32-bit Vorlix, which can load only a "
              "32-bit DAVLUX.dll. Use the 64-bit Vorlix with this library: vorlix-0.1-windows-x64.zip.");
    EXPECT_EQ(SearchedFoldersText("DAVLUX.dll", "C:\\Vorlix", "C:\\windows\\system32"),
              "Vorlix looks for DAVLUX.dll only in its own folder, C:\\Vorlix, and in the system folder, "
              "C:\\windows\\system32.");
}

} // namespace
