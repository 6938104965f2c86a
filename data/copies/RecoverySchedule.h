// When the recovery copy of unsaved changes is written. The window tells it
// each change and each write, with the tick count in milliseconds, and asks
// when the next copy is due:
// - a pause in the changes writes the copy kPauseMs after the last one;
// - changes that never pause still get a copy kQuickBoundMs after the first
//   one the copy lacks, or kSlowBoundMs after it when the last copy took
//   kQuickCopyMs or more (a large diary would stall the window too often);
// - after a failed write, the next try waits kRetryMs, however many changes
//   come, and once writes have failed for kWarnAfterMs while changes wait,
//   the user is told, once, until a copy is written again.
#pragma once

#include <cstdint>

class RecoverySchedule {
public:
    static constexpr uint64_t kPauseMs = 2000;
    static constexpr uint64_t kQuickBoundMs = 5000;
    static constexpr uint64_t kSlowBoundMs = 30000;
    static constexpr uint64_t kQuickCopyMs = 50;
    static constexpr uint64_t kRetryMs = 30000;
    static constexpr uint64_t kWarnAfterMs = 60000;

    // A change that the copy does not hold yet.
    void Changed(uint64_t now);
    // Whether changes wait for a copy.
    bool Waiting() const { return m_waiting; }
    // The tick count at which the waiting changes' copy is due; only while
    // Waiting.
    uint64_t DueAt() const;
    // Whether a copy may be tried now: no failed write is too recent.
    bool MayTry(uint64_t now) const;

    // A write that began at start and ended at end holds every change.
    void Written(uint64_t start, uint64_t end);
    // A write that failed: the changes still wait.
    void Failed(uint64_t start, uint64_t end);
    // Nothing is left to copy: the copy was removed, or the diary saved.
    void Clear();

    // Whether the user should now be told that copies fail; true once,
    // until a copy is written again.
    bool TakeWarning(uint64_t now);

private:
    bool m_waiting = false;
    uint64_t m_firstChange = 0;
    uint64_t m_lastChange = 0;
    // The time the last write took; none yet counts as quick.
    uint64_t m_lastCopyMs = 0;
    bool m_failing = false;
    uint64_t m_lastFailure = 0; // the end of the last failed write
    bool m_failingWhileWaiting = false;
    uint64_t m_failingSince = 0; // the end of the first failure since nothing waited
    bool m_warned = false;
};
