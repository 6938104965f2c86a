// When the recovery copy is written: the pause that restarts with every
// change, the bounds for typing that never pauses, the throttle after a
// failed write and the one warning.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data/copies/RecoverySchedule.h"

namespace {

using S = RecoverySchedule;

struct Write {
    uint64_t at;
    bool ok;
};

// A window run for the given milliseconds: a change at every tick that
// changeAt names, a copy tried whenever one is due, taking copyMs, and
// failing while fails says so. The writes tried, in order.
std::vector<Write> RunWindow(
    uint64_t until, const std::function<bool(uint64_t)>& changeAt, uint64_t copyMs,
    const std::function<bool(uint64_t)>& fails = [](uint64_t) { return false; }) {
    S schedule;
    std::vector<Write> writes;
    for (uint64_t now = 0; now < until; ++now) {
        if (changeAt(now))
            schedule.Changed(now);
        if (schedule.Waiting() && now >= schedule.DueAt()) {
            const bool ok = !fails(now);
            writes.push_back({now, ok});
            if (ok)
                schedule.Written(now, now + copyMs);
            else
                schedule.Failed(now, now + copyMs);
            now += copyMs;
        }
    }
    return writes;
}

std::vector<uint64_t> Times(const std::vector<Write>& writes) {
    std::vector<uint64_t> times;
    for (const Write& write : writes)
        times.push_back(write.at);
    return times;
}

// A key every 300 ms from the start: typing that never pauses.
bool Typing(uint64_t now) {
    return now % 300 == 0;
}

TEST(RecoverySchedule, ThePauseRestartsWithEveryChange) {
    S schedule;
    schedule.Changed(1000);
    EXPECT_EQ(schedule.DueAt(), 1000 + S::kPauseMs);
    schedule.Changed(2900);
    EXPECT_EQ(schedule.DueAt(), 2900 + S::kPauseMs);
    // Keys 1.9 s apart never make a pause, and the bound takes over.
    const std::vector<Write> writes = RunWindow(
        12000, [](uint64_t now) { return now % 1900 == 0 && now < 9000; }, 1);
    EXPECT_EQ(Times(writes), (std::vector<uint64_t>{5000, 7600 + S::kPauseMs}));
}

// Typing that never pauses: a copy every 5 seconds while copies are quick,
// every 30 once one took 50 ms or more; a quick one brings the 5 back.
TEST(RecoverySchedule, TypingThatNeverPausesHasItsBound) {
    struct Case {
        const char* name;
        uint64_t copyMs;
        std::vector<uint64_t> at;
    };
    const std::vector<Case> cases = {
        {"quick", 1, {5000, 5100 + 5000, 10200 + 5000}},
        {"just quick", S::kQuickCopyMs - 1, {5000, 5100 + 5000, 10200 + 5000}},
        {"slow", S::kQuickCopyMs, {5000, 5100 + 30000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t end = c.at.back() + 1;
        EXPECT_EQ(Times(RunWindow(end, Typing, c.copyMs)), c.at);
    }

    S schedule;
    schedule.Changed(0);
    schedule.Written(5000, 5100);
    for (uint64_t now = 5100; now < 35000; now += 1000)
        schedule.Changed(now);
    EXPECT_EQ(schedule.DueAt(), 5100 + S::kSlowBoundMs);
    schedule.Written(35100, 35101);
    for (uint64_t now = 36000; now < 41000; now += 1000)
        schedule.Changed(now);
    EXPECT_EQ(schedule.DueAt(), 36000 + S::kQuickBoundMs);
}

// After a failure the next try waits 30 s, however many keys come, and is
// made at the next pause after that; a deactivation may try once it is past.
TEST(RecoverySchedule, RetriesAfterAFailureAreThrottled) {
    const std::vector<Write> writes =
        RunWindow(70000, Typing, 1, [](uint64_t now) { return now < 40000; });
    ASSERT_EQ(Times(writes), (std::vector<uint64_t>{5000, 35001, 65002}));
    EXPECT_FALSE(writes[1].ok);
    EXPECT_TRUE(writes[2].ok);

    S schedule;
    schedule.Changed(0);
    schedule.Failed(2000, 2010);
    schedule.Changed(3000);
    EXPECT_EQ(schedule.DueAt(), 2010 + S::kRetryMs);
    EXPECT_FALSE(schedule.MayTry(2010 + S::kRetryMs - 1));
    EXPECT_TRUE(schedule.MayTry(2010 + S::kRetryMs));
    // Still waiting, with no new change: due all the same.
    EXPECT_TRUE(schedule.Waiting());

    // A save leaves nothing to copy, but the folder stays suspect.
    schedule.Clear();
    schedule.Changed(4000);
    EXPECT_EQ(schedule.DueAt(), 2010 + S::kRetryMs);
    schedule.Written(40000, 40001);
    schedule.Changed(41000);
    EXPECT_EQ(schedule.DueAt(), 41000 + S::kPauseMs);
}

// Told once when copies have failed for a minute while changes wait; a
// written copy lets the next failure tell again.
TEST(RecoverySchedule, TheWarningComesOnceAfterAMinuteOfFailures) {
    S schedule;
    schedule.Changed(0);
    schedule.Failed(2000, 2010);
    EXPECT_FALSE(schedule.TakeWarning(2010));
    schedule.Failed(32010, 32020);
    EXPECT_FALSE(schedule.TakeWarning(32020));
    schedule.Failed(62020, 62030);
    EXPECT_FALSE(schedule.TakeWarning(2000 + S::kWarnAfterMs - 1));
    EXPECT_TRUE(schedule.TakeWarning(62030));
    schedule.Failed(92030, 92040);
    EXPECT_FALSE(schedule.TakeWarning(92040));

    // Saved in between: the minute counts from the next failure.
    schedule.Clear();
    schedule.Written(100000, 100001);
    schedule.Changed(110000);
    schedule.Failed(112000, 112001);
    schedule.Clear();
    schedule.Changed(150000);
    schedule.Failed(152000, 152001);
    EXPECT_FALSE(schedule.TakeWarning(112000 + S::kWarnAfterMs));
    schedule.Failed(182001, 182002);
    schedule.Failed(212002, 212003);
    EXPECT_TRUE(schedule.TakeWarning(212003));

    // Nothing waits: nothing to warn about.
    S idle;
    idle.Changed(0);
    idle.Failed(2000, 2001);
    idle.Clear();
    EXPECT_FALSE(idle.TakeWarning(2000 + S::kWarnAfterMs));
}

} // namespace
