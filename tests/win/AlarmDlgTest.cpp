// The alarm: its dialog driven through the real controls, the arming from
// the record and the clock tick, with the clock standing where a test puts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"

namespace {

const char* const kAlarmCaption = "A Tamsel Alarm";
const UINT kAlertType = MB_SYSTEMMODAL | MB_ICONWARNING;

SYSTEMTIME PickerValue(HWND dialog, int id) {
    SYSTEMTIME value = {};
    SendDlgItemMessageA(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

void SetPicker(HWND dialog, int id, const SYSTEMTIME& value) {
    SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&value));
}

bool IsChecked(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsReadOnly(HWND control) {
    return (GetWindowLongA(control, GWL_STYLE) & ES_READONLY) != 0;
}

// The record's date and time fields as the layout writes them.
std::string DateTimeFields(const SYSTEMTIME& date, const SYSTEMTIME& time) {
    char fields[32];
    std::snprintf(fields, sizeof fields, "%02d%02d%04d%02d%02d", date.wDay, date.wMonth, date.wYear,
                  time.wHour, time.wMinute);
    return fields;
}

class Alarm : public DiaryWindowTest {
protected:
    void UseAlarmDialog(const std::function<void(HWND)>& action) {
        UseDialog(IDC_ALARM, kAlarmCaption, IDC_ALARM_OK, action);
    }

    void StoreRecord(const char* record) {
        dlg.SetEntry(97, 97, 9999, record);
        dlg.ArmAlarm();
    }
    std::string Record() const { return dlg.GetEntry(97, 97, 9999).Str(); }

    // One tick of the clock timer at the given local time.
    void Tick(const SYSTEMTIME& at) {
        fake::now = at;
        SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_CLOCK, 0);
    }

    std::vector<std::string> Alerts() const {
        std::vector<std::string> texts;
        for (const fake::MessageBoxCall& box : fake::messageBoxes) {
            EXPECT_EQ(box.type, kAlertType) << box.text;
            texts.push_back(box.text);
        }
        return texts;
    }
};

using Texts = std::vector<std::string>;

TEST_F(Alarm, WithoutARecordTheDialogOffersTheCurrentMinuteDisabled) {
    SYSTEMTIME before;
    GetLocalTime(&before);
    UseAlarmDialog([&](HWND alarm) {
        const LONG style = GetWindowLongA(alarm, GWL_STYLE);
        EXPECT_EQ(style & WS_SYSMENU, 0);
        EXPECT_TRUE(IsChecked(alarm, IDC_ALARM_DISABLE));
        const HWND message = GetDlgItem(alarm, IDC_ALARM_MESSAGE);
        EXPECT_EQ(WindowText(message), "");
        EXPECT_TRUE(IsReadOnly(message));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(alarm, IDC_ALARM_DATE)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(alarm, IDC_ALARM_TIME)));
        // OK has the focus: the space bar presses it.
        const HWND ok = GetDlgItem(alarm, IDC_ALARM_OK);
        ASSERT_EQ(GetFocus(), ok);
        PressKey(alarm, ok, VK_SPACE);
        EXPECT_FALSE(IsWindowVisible(alarm));
    });
    SYSTEMTIME after;
    GetLocalTime(&after);

    // The pickers started at the local date and time; the record holds that
    // minute, the constant 1, the flag 1 and no message.
    const std::string record = Record();
    EXPECT_EQ(record.size(), 14u);
    EXPECT_TRUE(record == DateTimeFields(before, before) + "11" ||
                record == DateTimeFields(after, after) + "11")
        << record;
    EXPECT_TRUE(dlg.m_bModified);
    EXPECT_FALSE(dlg.m_alarm.IsPending());
}

TEST_F(Alarm, DisableMakesOnlyTheMessageReadOnly) {
    StoreRecord("07032002090510Dentist");
    UseAlarmDialog([&](HWND alarm) {
        const HWND message = GetDlgItem(alarm, IDC_ALARM_MESSAGE);
        EXPECT_FALSE(IsChecked(alarm, IDC_ALARM_DISABLE));
        EXPECT_EQ(WindowText(message), "Dentist");
        EXPECT_FALSE(IsReadOnly(message));
        for (const bool checked : {true, false, true}) {
            ClickButton(alarm, IDC_ALARM_DISABLE);
            EXPECT_EQ(IsChecked(alarm, IDC_ALARM_DISABLE), checked);
            EXPECT_EQ(IsReadOnly(message), checked);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(alarm, IDC_ALARM_DATE)));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(alarm, IDC_ALARM_TIME)));
        }
    });
    // The message stays with the disabled record.
    EXPECT_EQ(Record(), "07032002090511Dentist");
    EXPECT_FALSE(dlg.m_alarm.IsPending());
}

TEST_F(Alarm, EnterEscAndCloseRequestsLeaveTheDialogOpen) {
    StoreRecord("07032002090510Dentist");
    dlg.m_bModified = FALSE;
    UseAlarmDialog([&](HWND alarm) {
        for (const int id : {IDC_ALARM_MESSAGE, IDC_ALARM_DATE, IDC_ALARM_TIME}) {
            const HWND control = GetDlgItem(alarm, id);
            SetFocus(control);
            Pump();
            for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
                SCOPED_TRACE(testing::Message() << "control " << id << " key " << key);
                PressKey(alarm, GetFocus(), key);
                EXPECT_TRUE(IsWindowVisible(alarm));
                EXPECT_FALSE(dlg.m_bModified);
            }
        }
        SendMessageA(alarm, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_TRUE(IsWindowVisible(alarm));
        SendMessageA(alarm, WM_SYSCOMMAND, SC_CLOSE, 0);
        Pump();
        EXPECT_TRUE(IsWindowVisible(alarm));
        EXPECT_EQ(Record(), "07032002090510Dentist");
    });
    EXPECT_EQ(Record(), "07032002090510Dentist");
    EXPECT_FALSE(dlg.m_bModified);
}

TEST_F(Alarm, FiresOnTheFirstTickOfItsMinuteAndOnlyOnce) {
    UseAlarmDialog([&](HWND alarm) {
        SetPicker(alarm, IDC_ALARM_DATE, fake::MakeTime(2002, 3, 7, 18, 30, 10));
        // The seconds the user sets are not kept.
        SetPicker(alarm, IDC_ALARM_TIME, fake::MakeTime(2010, 1, 1, 9, 5, 42));
        ClickButton(alarm, IDC_ALARM_DISABLE);
        const HWND message = GetDlgItem(alarm, IDC_ALARM_MESSAGE);
        SetFocus(message);
        Pump();
        TypeText(message, "Dentist");
    });
    EXPECT_EQ(Record(), "07032002090510Dentist");
    EXPECT_TRUE(dlg.m_bModified);
    dlg.m_bModified = FALSE;

    Tick(fake::MakeTime(2002, 3, 7, 9, 4, 59));
    EXPECT_EQ(Alerts(), Texts{});
    Tick(fake::MakeTime(2002, 3, 7, 9, 5, 0));
    ASSERT_EQ(Alerts(), Texts{"Dentist"});
    EXPECT_STREQ(fake::messageBoxes[0].caption.c_str(), AfxGetAppName());
    for (const WORD second : {1, 30, 59})
        Tick(fake::MakeTime(2002, 3, 7, 9, 5, second));
    Tick(fake::MakeTime(2002, 3, 7, 9, 6, 0));
    EXPECT_EQ(Alerts(), Texts{"Dentist"});

    // The today marker moved on every tick, the alert's included.
    SYSTEMTIME marker = {};
    SendDlgItemMessageA(dlg.m_hWnd, IDC_CALENDAR, MCM_GETTODAY, 0,
                        reinterpret_cast<LPARAM>(&marker));
    EXPECT_EQ(marker.wDay, 7);
    EXPECT_EQ(marker.wMonth, 3);
    EXPECT_EQ(marker.wYear, 2002);
    // Firing changes neither the record nor the diary.
    EXPECT_EQ(Record(), "07032002090510Dentist");
    EXPECT_FALSE(dlg.m_bModified);
}

TEST_F(Alarm, OkInsideTheMinuteAfterTheAlertArmsItAgain) {
    StoreRecord("07032002090510Dentist");
    Tick(fake::MakeTime(2002, 3, 7, 9, 5, 3));
    ASSERT_EQ(Alerts(), Texts{"Dentist"});

    fake::now = fake::MakeTime(2002, 3, 7, 9, 5, 20);
    UseAlarmDialog([&](HWND alarm) { EXPECT_FALSE(IsChecked(alarm, IDC_ALARM_DISABLE)); });
    Tick(fake::MakeTime(2002, 3, 7, 9, 5, 21));
    Tick(fake::MakeTime(2002, 3, 7, 9, 5, 22));
    EXPECT_EQ(Alerts(), (Texts{"Dentist", "Dentist"}));

    // Once the minute has passed, closing the dialog arms nothing that fires.
    UseAlarmDialog([](HWND) {});
    Tick(fake::MakeTime(2002, 3, 7, 9, 6, 0));
    Tick(fake::MakeTime(2002, 3, 8, 9, 5, 0));
    EXPECT_EQ(Alerts().size(), 2u);
}

// A tick that jumps over the minute (a sleep, the clock set forward) still
// raises the alert, once.
TEST_F(Alarm, AMinuteMissedBetweenTwoTicksFiresOnceAtTheNext) {
    fake::now = fake::MakeTime(2002, 3, 7, 9, 0, 0);
    StoreRecord("07032002090510Dentist");
    Tick(fake::MakeTime(2002, 3, 7, 9, 4, 59));
    EXPECT_EQ(Alerts(), Texts{});
    Tick(fake::MakeTime(2002, 3, 7, 11, 30, 0));
    EXPECT_EQ(Alerts(), Texts{"Dentist"});
    Tick(fake::MakeTime(2002, 3, 7, 11, 30, 1));
    Tick(fake::MakeTime(2002, 3, 8, 9, 5, 0));
    EXPECT_EQ(Alerts(), Texts{"Dentist"});

    // Armed once its minute has passed: nothing, however the clock moves on.
    fake::messageBoxes.clear();
    fake::now = fake::MakeTime(2002, 3, 7, 9, 6, 0);
    StoreRecord("07032002090510Dentist");
    Tick(fake::MakeTime(2002, 3, 7, 9, 7, 0));
    Tick(fake::MakeTime(2002, 3, 9, 0, 0, 0));
    EXPECT_EQ(Alerts(), Texts{});
}

// The alert takes the focus from the edit while the user types; the text
// goes on where it stood.
TEST_F(Alarm, TheAlertLeavesTheTypedTextAndCaretAlone) {
    const HWND edit = GetDlgItem(dlg.m_hWnd, IDC_ENTRY_EDIT);
    fake::now = fake::MakeTime(2002, 3, 7, 9, 0, 0);
    StoreRecord("07032002090510Dentist");
    SetFocus(edit);
    Pump();
    TypeText(edit, "Dear diary, today I");
    // Like the real box, the alert takes the focus while it is shown.
    fake::answerMessageBox = [](const fake::MessageBoxCall&) {
        SetFocus(nullptr);
        return IDOK;
    };
    Tick(fake::MakeTime(2002, 3, 7, 9, 5, 0));
    ASSERT_EQ(fake::messageBoxes.size(), 1u);
    SetFocus(edit);
    Pump();
    TypeText(edit, " went out");
    EXPECT_EQ(WindowText(edit), "Dear diary, today I went out");
}

TEST_F(Alarm, DisabledMissingAndPastAlarmsNeverFire) {
    const SYSTEMTIME before = fake::MakeTime(2002, 3, 1, 8, 0, 0);
    struct Case {
        const char* name;
        const char* record; // stored over an alarm armed for 7 March 2002 09:05
        SYSTEMTIME armedAt;
        std::vector<SYSTEMTIME> ticks;
    };
    const Case cases[] = {
        {"disabled", "07032002090511Dentist", before, {fake::MakeTime(2002, 3, 7, 9, 5, 0)}},
        {"no record", "", before, {fake::MakeTime(2002, 3, 7, 9, 5, 0)}},
        {"minute passed",
         "07032002090510Dentist",
         fake::MakeTime(2002, 3, 7, 9, 6, 0),
         {fake::MakeTime(2002, 3, 7, 9, 6, 0), fake::MakeTime(2002, 3, 7, 10, 5, 0),
          fake::MakeTime(2002, 3, 8, 9, 5, 0), fake::MakeTime(2003, 3, 7, 9, 5, 0)}},
        {"no year", "0703", before, {fake::MakeTime(2002, 3, 7, 0, 0, 0)}},
        {"day 0", "00032002090510x", before, {fake::MakeTime(2002, 3, 1, 9, 5, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::messageBoxes.clear();
        fake::now = c.armedAt;
        StoreRecord("07032002090510Dentist");
        ASSERT_TRUE(dlg.m_alarm.IsPending());
        dlg.ClearEntries();
        if (*c.record)
            dlg.SetEntry(97, 97, 9999, c.record);
        dlg.ArmAlarm();
        for (const SYSTEMTIME& at : c.ticks)
            Tick(at);
        EXPECT_EQ(Alerts(), Texts{});
    }
}

TEST_F(Alarm, AnyFlagDigitButOneArmsAndOkRewritesItAsZero) {
    // Constant 7, flag 2.
    StoreRecord("07032002090572Lunch");
    EXPECT_TRUE(dlg.m_alarm.IsPending());
    EXPECT_EQ(dlg.m_alarm.Record().flag, 2);
    Tick(fake::MakeTime(2002, 3, 7, 9, 5, 0));
    EXPECT_EQ(Alerts(), Texts{"Lunch"});

    UseAlarmDialog([&](HWND alarm) {
        EXPECT_FALSE(IsChecked(alarm, IDC_ALARM_DISABLE));
        EXPECT_FALSE(IsReadOnly(GetDlgItem(alarm, IDC_ALARM_MESSAGE)));
        EXPECT_EQ(WindowText(GetDlgItem(alarm, IDC_ALARM_MESSAGE)), "Lunch");
        EXPECT_EQ(
            DateTimeFields(PickerValue(alarm, IDC_ALARM_DATE), PickerValue(alarm, IDC_ALARM_TIME)),
            "070320020905");
        EXPECT_EQ(PickerValue(alarm, IDC_ALARM_TIME).wSecond, 0);
    });
    EXPECT_EQ(Record(), "07032002090510Lunch");
    EXPECT_TRUE(dlg.m_alarm.IsPending());
    EXPECT_EQ(dlg.m_alarm.Record().flag, 0);
}

TEST_F(Alarm, AShortRecordReadsItsMissingFieldsAsZero) {
    // Up to the hour: minute 0, flag 0 (armed), no message.
    StoreRecord("0703200209");
    EXPECT_TRUE(dlg.m_alarm.IsPending());
    EXPECT_EQ(dlg.m_alarm.Record().flag, 0);
    UseAlarmDialog([&](HWND alarm) {
        EXPECT_FALSE(IsChecked(alarm, IDC_ALARM_DISABLE));
        EXPECT_EQ(WindowText(GetDlgItem(alarm, IDC_ALARM_MESSAGE)), "");
        EXPECT_EQ(
            DateTimeFields(PickerValue(alarm, IDC_ALARM_DATE), PickerValue(alarm, IDC_ALARM_TIME)),
            "070320020900");
    });
    EXPECT_EQ(Record(), "07032002090010");
    // An empty message gives an empty alert.
    Tick(fake::MakeTime(2002, 3, 7, 9, 0, 0));
    EXPECT_EQ(Alerts(), Texts{""});
}

TEST_F(Alarm, MessagesAreTypedUpTo100CharactersAndStoredAsShown) {
    const std::string hundred = "50% off %s %d " + std::string(86, 'x');
    ASSERT_EQ(hundred.size(), 100u);
    struct Case {
        const char* name;
        std::string stored; // the message in the record before
        std::string typed;  // typed at the end of the message
        std::string shown;  // in the edit before OK, and stored
    };
    const Case cases[] = {
        {"typing stops at 100", "", hundred + "yz", hundred},
        {"a longer stored message shows whole and stays whole on OK",
         hundred + std::string(50, 'w'), "", hundred + std::string(50, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::messageBoxes.clear();
        fake::now = fake::MakeTime(2002, 3, 7, 9, 0, 0);
        StoreRecord(("07032002090510" + c.stored).c_str());
        UseAlarmDialog([&](HWND alarm) {
            const HWND message = GetDlgItem(alarm, IDC_ALARM_MESSAGE);
            SetFocus(message);
            Pump();
            const int end = GetWindowTextLengthA(message);
            SendMessageA(message, EM_SETSEL, end, end);
            TypeText(message, c.typed);
            EXPECT_EQ(WindowText(message), c.shown);
        });
        EXPECT_EQ(Record(), "07032002090510" + c.shown);
        Tick(fake::MakeTime(2002, 3, 7, 9, 5, 0));
        EXPECT_EQ(Alerts(), Texts{c.shown});
    }
}

TEST_F(Alarm, FiresOverTheOpenToDoList) {
    StoreRecord("07032002090510Dentist");
    fake::now = fake::MakeTime(2002, 3, 7, 9, 5, 0);
    // A tick posted to the main window while the to-do list runs its own
    // modal loop; that loop delivers it, and the alert shows over the list.
    bool checked = false;
    RunInModalLoop([&] {
        const HWND todo = FindOwnWindow("A Tamsel To-Do List");
        if (!todo)
            return;
        PostMessageA(dlg.m_hWnd, WM_TIMER, IDT_CLOCK, 0);
        RunInModalLoop([&, todo] {
            checked = true;
            EXPECT_EQ(Alerts(), Texts{"Dentist"});
            if (!fake::messageBoxes.empty()) {
                EXPECT_EQ(fake::messageBoxes[0].owner, todo);
            }
            EXPECT_TRUE(IsWindowVisible(todo));
            SendDlgItemMessageA(todo, IDOK, BM_CLICK, 0, 0);
        });
    });
    SendDlgItemMessageA(dlg.m_hWnd, IDC_TODO, BM_CLICK, 0, 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(FindOwnWindow("A Tamsel To-Do List"), nullptr);
    EXPECT_EQ(Alerts(), Texts{"Dentist"});
}

// The start-up diary's alarm is armed before the clock's first tick, at the
// minute the window starts: an alarm due then comes, one whose minute had
// passed never does, at this start or any later one.
TEST(AlarmAtStartUp, TheStartUpDiaryArmsItsAlarmAtTheMinuteItStarts) {
    struct Case {
        const char* name;
        SYSTEMTIME start;
        bool fires;
    };
    const Case cases[] = {
        {"due at the start", fake::MakeTime(2002, 3, 7, 9, 5, 0), true},
        {"passed an hour before", fake::MakeTime(2002, 3, 7, 10, 5, 0), false},
        {"passed a year before", fake::MakeTime(2003, 3, 7, 9, 5, 0), false},
    };
    TempFolder folder;
    const std::string path = folder.File("alarm.tmb");
    {
        CDiaryData diary;
        diary.ResetEntries();
        diary.SetEntry(97, 97, 9999, "07032002090510Dentist");
        std::string bytes;
        diary.WriteDiary(bytes, CodePage1252());
        WriteFileBytes(path, bytes);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteSettingsKey();
        WriteRawSetting("SplashScreen", "FALSE");
        WriteRawSetting("LoadPath", path);
        fake::messageBoxes.clear();
        fake::now = c.start;

        CDiaryDlg dlg;
        MainWindowGuard guard(dlg);
        ASSERT_TRUE(OpenMainWindow(dlg));
        EXPECT_TRUE(dlg.m_alarm.IsPending());
        EXPECT_EQ(dlg.m_alarm.Record().flag, 0);
        EXPECT_EQ(dlg.m_alarm.Record().message, "Dentist");
        if (c.fires) {
            // The window's own clock timer, started by the start-up.
            ASSERT_TRUE(PumpUntil([] { return !fake::messageBoxes.empty(); }));
            ASSERT_EQ(fake::messageBoxes.size(), 1u);
            EXPECT_EQ(fake::messageBoxes[0].text, "Dentist");
            EXPECT_EQ(fake::messageBoxes[0].type, kAlertType);
        } else {
            SYSTEMTIME later = c.start;
            for (int tick = 0; tick < 3; ++tick) {
                SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_CLOCK, 0);
                later.wMinute = static_cast<WORD>((later.wMinute + 1) % 60);
                fake::now = later;
            }
            Pump(1200); // and one of the real timer's ticks
            EXPECT_TRUE(fake::messageBoxes.empty());
        }
    }
}

} // namespace
