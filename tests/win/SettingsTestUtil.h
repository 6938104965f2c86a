// The program's settings key in the test prefix's registry, read and written
// around the program so that a test sees the exact stored bytes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

struct RawValue {
    LONG status; // of RegQueryValueEx; ERROR_FILE_NOT_FOUND when absent
    DWORD type;
    std::string data;
};

// The value as an ANSI reader (RegQueryValueExA) sees it, whatever its size:
// what programs of the ANSI interface, and earlier versions, read.
RawValue ReadRawValue(const char* name);
// The value's bytes as the wide calls see them.
RawValue ReadWideValue(const char* name);

// Stores the bytes through the ANSI call, as an ANSI writer does (text
// types are converted by the system), creating the key if needed.
void WriteRawValue(const char* name, DWORD type, const std::string& data);
// Stores the bytes as they are through the wide call.
void WriteWideValue(const char* name, DWORD type, const std::string& data);

// The form in which an ANSI reader sees a stored text: its code-page bytes,
// then zero bytes up to 256.
std::string StoredForm(const std::string& text);

// No settings key before the test; after it, the store's handle closed and the key gone.
class FreshSettingsKey : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// As FreshSettingsKey, with the key opened as the main window's start-up opens it.
class OpenedSettingsKey : public FreshSettingsKey {
protected:
    void SetUp() override;
};
