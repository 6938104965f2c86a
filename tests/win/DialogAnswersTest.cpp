// The tests' own answerer of dialogs: a dialog that never comes or comes
// again fails the test, within seconds and with a message even when the
// code under test would wait or ask for ever, and its poll ends with it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "dialogs/OpenDiaryDlg.h"
#include "dialogs/PasswordDlg.h"
#include "res/resource.h"
#include "tests/win/WinTestUtil.h"

namespace {

const char* const kOpenCaption = "Open Diary";

// The code under test asks the password as often as it is told, or for ever.
void AskTimes(int times) {
    for (int asked = 0; times < 0 || asked < times; ++asked) {
        COpenDiaryDlg dialog("C:\\diary.tmb", "C:\\diary.tmb");
        dialog.DoModal();
    }
}

TEST(DialogAnswers, EachDialogTakesOneAnswerInOrder) {
    std::vector<int> order;
    {
        const DialogAnswers answers(
            kOpenCaption, {[&](HWND) { order.push_back(1); }, [&](HWND) { order.push_back(2); }});
        AskTimes(2);
        EXPECT_TRUE(answers.AllTaken());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(DialogAnswers, ADialogThatNeverComesFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            const DialogAnswers answers(kOpenCaption, {[](HWND) {}});
            EXPECT_FALSE(answers.AllTaken());
        },
        "came 0 time(s), 1 answer(s) were waiting for it");
}

TEST(DialogAnswers, ADialogThatComesAgainFailsAndIsClosed) {
    int answered = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            const DialogAnswers answers(kOpenCaption, {[&](HWND) { ++answered; }});
            AskTimes(2);
            EXPECT_EQ(answers.Came(), 2);
        },
        "came again after its 1 answer(s)");
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(FindOwnWindow(kOpenCaption), nullptr);
}

// Once the object is gone, its answers reach no later dialog.
TEST(DialogAnswers, ThePollEndsWithTheObject) {
    int stale = 0;
    EXPECT_NONFATAL_FAILURE(
        { const DialogAnswers answers(kOpenCaption, {[&](HWND) { ++stale; }}); }, "were waiting");
    const DialogAnswers later(kOpenCaption, {[](HWND) {}});
    AskTimes(1);
    EXPECT_EQ(stale, 0);
}

TEST(DialogAnswersDeathTest, ALoopThatAsksForEverEndsTheTestProgramWithAMessage) {
    EXPECT_EXIT(
        {
            const DialogAnswers answers(kOpenCaption, {});
            AskTimes(-1);
        },
        ::testing::ExitedWithCode(3), "\"Open Diary\" keeps coming");
}

// Waiting for one dialog inside another that no one answers: the program
// ends after the deadline instead of at the test runner's limit.
TEST(DialogAnswersDeathTest, AWaitStuckInAnotherDialogEndsAfterItsDeadline) {
    EXPECT_EXIT(
        {
            const DialogAnswers answers(kOpenCaption, {[](HWND) {}}, IDCANCEL, 1000);
            CPasswordDlg other(nullptr);
            other.DoModal();
        },
        ::testing::ExitedWithCode(3), "\"Open Diary\" did not come within 1 s");
}

} // namespace
