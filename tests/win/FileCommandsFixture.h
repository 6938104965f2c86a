// A main window on real files in a fresh folder, with the message boxes,
// file dialogs and clock answered by the test: for the file commands and
// every way of leaving the diary.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WideText.h"
#include "settings/SettingsStore.h"
#include "tests/win/MainWindowFixture.h"

// 5 March 2002 "Hi" and the to-do list "milk", as the format stores them.
inline const std::string kDiaryBytes = "2\x80"
                                       "5\x80"
                                       "3\x80"
                                       "2002\x80"
                                       "Hi\x80"
                                       "98\x80"
                                       "98\x80"
                                       "9999\x80"
                                       "milk\x80";

// The names in a folder, UTF-8 as its path.
inline std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(WideFromUtf8(folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

class FileCommands : public LiveMainWindow {
protected:
    void SetUp() override {
        LiveMainWindow::SetUp();
        WriteRawSetting("LoadType", "Last");
        fake::now = fake::MakeTime(2002, 3, 5, 10, 0);
        // The question and the file dialog leave a trace in one order.
        fake::answerMessageBox = [this](const fake::MessageBoxCall& call) {
            events.push_back("box: " + call.text);
            const UINT buttons = call.type & MB_TYPEMASK;
            return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? answer : IDOK;
        };
        fake::answerFileDialog = [this](const fake::FileDialogCall& call) {
            events.push_back(call.open ? "open dialog" : "save dialog");
            return chosen;
        };
    }
    // The answers capture this fixture, whose members are gone before the
    // guard closes the window: a question asked on the way out (text left
    // in the edit is committed as the window goes) must not reach them.
    void TearDown() override {
        fake::answerMessageBox = nullptr;
        fake::answerFileDialog = nullptr;
    }
    // The window, with nothing it did at its start recorded.
    void Open() {
        LiveMainWindow::Open();
        events.clear();
        fake::messageBoxes.clear();
        fake::fileDialogs.clear();
    }
    // A named, unmodified diary holding the fixture's content.
    std::string OpenFixture() {
        const std::string path = folder.File("fixture.tmb");
        WriteFileBytes(path, kDiaryBytes);
        Open();
        chosen = path;
        Click(IDC_LOAD);
        events.clear();
        fake::messageBoxes.clear();
        fake::fileDialogs.clear();
        return path;
    }

    // Answers the "Diary Recovery Key" dialog to come with OK, keeping the
    // key it showed in shown when given. Keep the object for the row.
    static std::unique_ptr<DialogAnswers> AnswerRecoveryKeyShown(std::string* shown = nullptr) {
        return std::make_unique<DialogAnswers>(
            "Diary Recovery Key", std::vector<DialogAnswers::Answer>{[shown](HWND dialog) {
                if (shown)
                    *shown = WindowText(GetDlgItem(dialog, IDC_SHOW_KEY));
                SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
            }},
            IDOK);
    }

    // Answers the "Open Diary" dialogs to come, one answer each: the password
    // typed and OK, or nullopt for Cancel. Each dialog's prompt is added to
    // prompts; asked, when given, runs as each comes, with its number from 0,
    // before the answer. The answers end with the object returned: keep it
    // for the row.
    std::unique_ptr<DialogAnswers>
    AnswerOpenDiary(const std::vector<std::optional<std::string>>& answers,
                    const std::function<void(size_t)>& asked = nullptr) {
        std::vector<DialogAnswers::Answer> steps;
        for (size_t i = 0; i < answers.size(); ++i) {
            steps.push_back([this, answer = answers[i], i, asked](HWND dialog) {
                prompts.push_back(WindowText(GetDlgItem(dialog, IDC_OPEN_PROMPT)));
                if (asked)
                    asked(i);
                if (answer) {
                    SetDlgItemTextW(dialog, IDC_OPEN_PASSWORD, WideFromUtf8(*answer).c_str());
                    SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                } else {
                    SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
                }
            });
        }
        return std::make_unique<DialogAnswers>("Open Diary", std::move(steps));
    }

    // The texts of the message boxes shown, in order.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const fake::MessageBoxCall& call : fake::messageBoxes)
            texts.push_back(call.text);
        return texts;
    }

    TempFolder folder;
    std::vector<std::string> events;
    int answer = IDNO;
    std::string chosen;               // the file dialog's answer; empty cancels
    std::vector<std::string> prompts; // those of the Open Diary dialogs answered
};
