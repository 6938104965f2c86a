#include "data/diary/AlarmRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CString ComposeAlarmRecord(int day, int month, int year, int hour, int minute, int flag,
                           const CString& message) {
    CString record;
    record.Format("%02d%02d%04d%02d%02d%d%d%s", day, month, year, hour, minute, 1, flag,
                  message.GetString());
    return record;
}

namespace {

// The field at [first, first + width) of the text's first length characters,
// converted on its own: digits of the next field are not part of it.
short Field(const char* text, size_t length, size_t first, size_t width) {
    char field[5] = {};
    if (first < length) {
        const size_t count = length - first < width ? length - first : width;
        std::memcpy(field, text + first, count);
    }
    // At most four characters: the value fits 16 bits.
    return static_cast<short>(std::atoi(field));
}

} // namespace

// A record longer than the work buffer of 4096 characters is read as its
// first 4096: the fields lie far before the cut, and the message ends there.
// Nothing longer arises from the program itself: its messages have at most
// 100 characters.
AlarmRecord ParseAlarmRecord(const CString& record) {
    const char* text = record.GetString();
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(kAlarmWorkLength));
    AlarmRecord alarm;
    alarm.day = Field(text, length, 0, 2);
    alarm.month = Field(text, length, 2, 2);
    alarm.year = Field(text, length, 4, 4);
    alarm.hour = Field(text, length, 8, 2);
    alarm.minute = Field(text, length, 10, 2);
    alarm.constant = Field(text, length, 12, 1);
    alarm.flag = Field(text, length, 13, 1);
    if (length > 14)
        alarm.message = CString(text + 14, static_cast<int>(length - 14));
    return alarm;
}
