// The alarm record: the text stored under 97/97/9999, fixed-width decimal
// fields followed by the alert message, with no separators.
#pragma once

#include "base/CString.h"

struct AlarmRecord {
    short day = 0;
    short month = 0;
    short year = 0;
    short hour = 0;
    short minute = 0;
    short constant = 0; // written as 1, ignored when read
    short flag = 0;     // 1 = disabled, any other value = armed
    CString message;
};

// The record as "%02d%02d%04d%02d%02d%d%d%s" gives it, with the constant 1.
// A value that needs more digits than its field gets them, so only values
// in range (and at most 100 message characters, as the dialog takes) give
// the fixed-width layout.
CString ComposeAlarmRecord(int day, int month, int year, int hour, int minute, int flag,
                           const CString& message);

// The longest alert message, in UTF-16 units as the dialog's edit counts,
// that the alarm dialog takes and stores.
const int kMaxAlarmMessage = 100;

// The characters of a record that are read, as the work buffer holds them.
const int kAlarmWorkLength = 4096;

// Reads each field from its positions by the atoi rules; a field without
// digits, or past the end of the record, is 0. Only the first
// kAlarmWorkLength characters are read, up to any zero byte.
AlarmRecord ParseAlarmRecord(const CString& record);
