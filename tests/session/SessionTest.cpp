// Detection with a scripted retry question, the message for each last-error code, and the
// identity record, against the simulated device.

#include "device/VendorLibrary.h"
#include "session/DeviceData.h"
#include "session/DeviceDetection.h"
#include "session/DeviceIdentity.h"
#include "tests/support/SimulatedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

struct MessageCase {
    uint32_t Code;
    const char *Text;
    const char *Caption;
};

TEST(DetectionMessage, OneTextAndCaptionPerCode) {
    const MessageCase cases[] = {
        {2, "No TARQO USB devices found. Plug one in to erase it.", "Vorlix - No Device Found"},
        {52, "Too many TARQO USB devices found; this program only erases one at a time.", "Vorlix - Too Many Devices"},
        {0, "Error 0 detecting TARQO USB devices.", "Vorlix - Error 0"},
        {31, "Error 31 detecting TARQO USB devices.", "Vorlix - Error 31"},
        // The code is shown as an unsigned 32-bit number.
        {0xFFFFFFFFu, "Error 4294967295 detecting TARQO USB devices.", "Vorlix - Error 4294967295"},
    };
    for (const MessageCase &c : cases) {
        const TDetectionMessage message = DetectionMessage(c.Code);
        EXPECT_EQ(message.Text, c.Text) << c.Code;
        EXPECT_EQ(message.Caption, c.Caption) << c.Code;
    }
}

// A retry question that answers from a script and remembers what it was asked.
class ScriptedQuestion {
public:
    explicit ScriptedQuestion(std::deque<bool> answers) : answers_(std::move(answers)) {}
    TRetryQuestion Question() {
        return [this](const TDetectionMessage &message) {
            asked.push_back(message.Caption);
            if (answers_.empty())
                return false;
            const bool answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
    }
    std::vector<std::string> asked;

private:
    std::deque<bool> answers_;
};

class Session : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library.Bind(TVendorLibrary::FileName, error)) << error;
    }
    TSimulatedDevice sim;
    TVendorLibrary library;
};

TEST_F(Session, AttachedDeviceIsFoundWithoutAsking) {
    ScriptedQuestion question({});
    EXPECT_EQ(DetectDevice(library, question.Question()), std::optional<uint32_t>(0));
    EXPECT_TRUE(question.asked.empty());
    EXPECT_EQ(sim.CallNames(), std::vector<std::string>{"ResolveDeviceIndex 4294967293"});
}

TEST_F(Session, EachRetryClosesEverySlotAndRescansUntilTheDeviceIsThere) {
    sim.Set("DEVICES", "2");
    sim.Set("DEVICES_AFTER_RESCAN", "1");
    ScriptedQuestion question({true});
    EXPECT_EQ(DetectDevice(library, question.Question()), std::optional<uint32_t>(0));
    EXPECT_EQ(question.asked, std::vector<std::string>{"Vorlix - Too Many Devices"});
    const std::vector<std::string> calls = sim.CallNames();
    ASSERT_EQ(calls.size(), 1u + 32u + 2u);
    for (uint32_t slot = 0; slot < 32; ++slot)
        EXPECT_EQ(calls[1 + slot], "DAVLUX_CloseDevice " + std::to_string(slot));
    EXPECT_EQ(calls[33], "GetDevices");
    EXPECT_EQ(calls[34], "ResolveDeviceIndex 4294967293");
}

TEST_F(Session, GivingUpReturnsNothingAndAsksTheDeviceNothingMore) {
    sim.Set("DEVICES", "0");
    ScriptedQuestion question({true, true, false});
    EXPECT_EQ(DetectDevice(library, question.Question()), std::nullopt);
    EXPECT_EQ(question.asked.size(), 3u);
    const std::vector<std::string> calls = sim.CallNames();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetDevices"), 2);
    EXPECT_EQ(calls.back(), "ResolveDeviceIndex 4294967293");
}

TEST_F(Session, IdentityComesFromTheDevice) {
    sim.Set("PRODUCT", "TARQO EE-8K");
    sim.Set("SERIAL", "0123456789ABCDEF");
    sim.Set("MODE", "C0");
    ScriptedQuestion question({});
    const std::optional<uint32_t> index = DetectDevice(library, question.Question());
    ASSERT_TRUE(index);
    TDeviceData device;
    ReadDeviceIdentity(library, *index, device);
    EXPECT_EQ(device.DeviceIndex, *index);
    EXPECT_EQ(device.DeviceName, "TARQO EE-8K");
    EXPECT_EQ(device.SerialText, "0123-4567-89AB-CDEF");
    EXPECT_EQ(device.ModeText, "C0 (plain)");
}

// A mode read that reports success but gives no byte leaves the mode unknown, as a failed one
// does: the erase then reads it again after the bulk area instead of taking FF as the mode.
TEST_F(Session, ModeReadThatGivesNoByteIsUnknown) {
    sim.Set("READ_LIMIT", "0");
    ScriptedQuestion question({});
    const std::optional<uint32_t> index = DetectDevice(library, question.Question());
    ASSERT_TRUE(index);
    TDeviceData device;
    ReadDeviceIdentity(library, *index, device);
    EXPECT_TRUE(device.ModeReadFailed);
    EXPECT_EQ(device.ModeText, "FF (???)");
}

} // namespace
