#include <gtest/gtest.h>

#include <cstdlib>

// The program under test makes its own QApplication; it runs headless unless told otherwise.
int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
