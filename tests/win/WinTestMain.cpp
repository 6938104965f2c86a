// The Windows test program: the common controls are registered as the
// program's own start-up does, then GoogleTest runs.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "tests/win/FakeSeams.h"
#include "tests/win/WinTestUtil.h"

namespace {
class ResetSeams : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // An answer queued for a dialog that never came must not reach this test.
        DropPendingModalActions();
        fake::Reset();
    }
};
} // namespace

int main(int argc, char** argv) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetSeams);
    return RUN_ALL_TESTS();
}
