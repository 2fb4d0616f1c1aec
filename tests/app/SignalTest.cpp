// SIGINT, SIGTERM and SIGHUP sent to the running program: handled as Close, at once when the
// window is idle and at the next pass boundary during an erase, then the program exits with
// 128 + the signal's number after freeing the library.

#include "tests/support/SimulatedDevice.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

namespace {

constexpr int WaitMs = 60000;

std::vector<uint8_t> HexToBytes(const std::string &hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The EEPROM as the logged writes leave initial, each write whole.
std::vector<uint8_t> Replayed(std::vector<uint8_t> image, const std::vector<std::string> &calls) {
    for (const std::string &call : calls) {
        std::istringstream fields(call);
        std::string entry, data;
        uint32_t index = 0, request = 0, address = 0, indexField = 0, size = 0;
        fields >> entry >> index >> request >> address >> indexField >> size >> data;
        if (entry != "GenericVendorWrite")
            continue;
        const std::vector<uint8_t> bytes = HexToBytes(data);
        std::copy(bytes.begin(), bytes.end(), image.begin() + address);
    }
    return image;
}

class SignalTest : public testing::Test {
protected:
    void Launch(bool erase) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (erase)
            environment.insert("VORLIX_TEST_ERASE", "1");
        program.setProcessEnvironment(environment);
        program.start(SIGNAL_DRIVER, {});
        ASSERT_TRUE(program.waitForStarted(WaitMs));
    }
    // Starts the program and waits until its window shows.
    void StartProgram(bool erase) {
        ASSERT_NO_FATAL_FAILURE(Launch(erase));
        while (!program.canReadLine())
            ASSERT_TRUE(program.waitForReadyRead(WaitMs)) << program.readAllStandardError().toStdString();
        ASSERT_EQ(program.readLine().toStdString(), "shown\n");
    }
    void Signal(int number) { ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), number), 0); }
    // Waits until the call log holds a call that starts with prefix.
    void AwaitCall(const std::string &prefix) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < WaitMs) {
            for (const std::string &call : sim.CallLog())
                if (call.rfind(prefix, 0) == 0)
                    return;
            QThread::msleep(5);
        }
        FAIL() << "no call " << prefix;
    }
    void AwaitExit(int expectedStatus) {
        ASSERT_TRUE(program.waitForFinished(WaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal killed the program";
        EXPECT_EQ(program.exitCode(), expectedStatus) << program.readAllStandardError().toStdString();
    }

    TSimulatedDevice sim;
    QProcess program;
};

struct TIdleCase {
    const char *Name;
    int Number;
    int Status;
};

void PrintTo(const TIdleCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

class IdleSignalTest : public SignalTest, public testing::WithParamInterface<TIdleCase> {};

TEST_P(IdleSignalTest, ClosesTheWindowAtOnce) {
    const TIdleCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgram(false));
    sim.ForgetCalls();
    ASSERT_NO_FATAL_FAILURE(Signal(c.Number));
    AwaitExit(c.Status);
    EXPECT_EQ(sim.CallLog(), std::vector<std::string>{}) << "nothing reaches the device on the way out";
}

INSTANTIATE_TEST_SUITE_P(Signals, IdleSignalTest,
                         testing::Values(TIdleCase{"Interrupt", SIGINT, 130}, TIdleCase{"Terminate", SIGTERM, 143},
                                         TIdleCase{"HangUp", SIGHUP, 129}),
                         [](const testing::TestParamInfo<TIdleCase> &param) { return std::string(param.param.Name); });

TEST_F(SignalTest, TerminateWhileTheDetectionBoxAsksEndsAsCancelDoes) {
    sim.Set("DEVICES", "0");
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    ASSERT_NO_FATAL_FAILURE(AwaitCall("ResolveDeviceIndex "));
    ASSERT_NO_FATAL_FAILURE(Signal(SIGTERM));
    AwaitExit(143);
    EXPECT_EQ(sim.CallLog(), std::vector<std::string>{"ResolveDeviceIndex 4294967293"}) << "no retry";
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "") << "the window never showed";
}

TEST_F(SignalTest, TerminateDuringAnEraseStopsAtThePassBoundary) {
    std::vector<uint8_t> initial(8192);
    for (std::size_t i = 0; i < initial.size(); ++i)
        initial[i] = static_cast<uint8_t>(i * 7 + 1);
    initial[0] = 0xC2;
    sim.WriteImage(initial);
    // 2 ms a page: each pass over the bulk area takes about half a second.
    sim.Set("PAGE_WRITE_US", "2000");
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    ASSERT_NO_FATAL_FAILURE(AwaitCall("GenericVendorWrite 0 162 8 0 7656 "));
    ASSERT_NO_FATAL_FAILURE(Signal(SIGTERM));
    AwaitExit(143);

    const std::vector<std::string> calls = sim.CallLog();
    std::vector<std::string> writes;
    for (const std::string &call : calls)
        if (call.rfind("GenericVendorWrite ", 0) == 0)
            writes.push_back(call);
    // The default erase makes nine writes; the signal came during the first.
    ASSERT_FALSE(writes.empty());
    EXPECT_LT(writes.size(), 9u);
    EXPECT_EQ(calls.back(), writes.back()) << "nothing after the last pass written";
    // Every pass that reached the device reached it whole, and nothing else changed.
    EXPECT_EQ(sim.Eeprom(), Replayed(initial, calls));
    EXPECT_EQ(sim.Eeprom()[0], 0xC2) << "no mode fix-up after a stopped bulk erase";
}

} // namespace
