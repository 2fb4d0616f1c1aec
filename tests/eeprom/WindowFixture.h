#pragma once

// The real window over the simulated device, found and shown as at start-up, with its
// controls looked up by name.

#include "app/MainUnit.h"
#include "tests/eeprom/SimDevice.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Initial = KnownImage(0xC2);
        Sim = std::make_unique<TSimDevice>(Initial);
        ASSERT_EQ(Sim->SetupError(), "");
        Form = std::make_unique<TForm1>(Sim->Library, Data, false);
        ASSERT_TRUE(Form->FormCreate());
        Form->show();
        Sim->ForgetCalls();
    }

    template <typename TControl> TControl *Control(const char *name) const {
        auto *control = Form->findChild<TControl *>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QPushButton *Button(const char *name) const { return Control<QPushButton>(name); }

    QStringList DeviceLines() const { return Control<QPlainTextEdit>("DeviceMemo")->toPlainText().split('\n'); }
    QPlainTextEdit *DebugPane() const { return Control<QPlainTextEdit>("memoDebug"); }

    // Lets button's click run at the command's first processing of UI events.
    static void ClickWhileBusy(QPushButton *button) {
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    }

    TImage Initial;
    std::unique_ptr<TSimDevice> Sim;
    TDeviceData Data;
    std::unique_ptr<TForm1> Form;
};
