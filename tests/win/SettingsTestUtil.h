// The program's settings key in the test prefix's registry, read and written
// around the program so that a test sees the exact stored bytes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

struct RawValue {
    LONG status; // of RegQueryValueExA; ERROR_FILE_NOT_FOUND when absent
    DWORD type;
    std::string data;
};

// The value as the registry holds it, whatever its size.
RawValue ReadRawValue(const char* name);

// Stores the bytes as they are, of any type, creating the key if needed.
void WriteRawValue(const char* name, DWORD type, const std::string& data);

// The form in which the program stores a text: its bytes, then zero bytes
// up to 256.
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
