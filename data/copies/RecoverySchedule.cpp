/*
 * Works out from tick counts handed in by the caller when a copy is due; it has no timer and
 * writes nothing itself. Changed opens or extends a wait, DueAt reads it, and Written, Failed or
 * Clear report what became of it.
 */
#include "data/copies/RecoverySchedule.h"

#include <algorithm>

void RecoverySchedule::Changed(uint64_t now) {
    if (!m_waiting) {
        m_waiting = true;
        m_firstChange = now;
    }
    m_lastChange = now;
}

uint64_t RecoverySchedule::DueAt() const {
    const uint64_t bound = m_lastCopyMs < kQuickCopyMs ? kQuickBoundMs : kSlowBoundMs;
    // With a first change at 1000, the last at 5500 and a quick copy, min(7500, 6000) gives 6000;
    // a failure that ended at 6100 moves that to 36100.
    const uint64_t due = std::min(m_lastChange + kPauseMs, m_firstChange + bound);
    return m_failing ? std::max(due, m_lastFailure + kRetryMs) : due;
}

bool RecoverySchedule::MayTry(uint64_t now) const {
    return !m_failing || now >= m_lastFailure + kRetryMs;
}

void RecoverySchedule::Written(uint64_t start, uint64_t end) {
    m_lastCopyMs = end - start;
    m_waiting = false;
    m_failing = false;
    m_failingWhileWaiting = false;
    m_warned = false;
}

void RecoverySchedule::Failed(uint64_t start, uint64_t end) {
    m_lastCopyMs = end - start;
    m_failing = true;
    m_lastFailure = end;
    if (!m_failingWhileWaiting) {
        m_failingWhileWaiting = true;
        m_failingSince = start;
    }
}

void RecoverySchedule::Clear() {
    // A failure stays recent: the folder that refused the last copy is
    // likely to refuse the next one too.
    m_waiting = false;
    // m_warned stays as it is, since only Written allows another warning.
    m_failingWhileWaiting = false;
}

bool RecoverySchedule::TakeWarning(uint64_t now) {
    if (m_warned || !m_waiting || !m_failingWhileWaiting || now - m_failingSince < kWarnAfterMs)
        return false;
    m_warned = true;
    return true;
}
