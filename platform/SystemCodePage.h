// The ANSI code page of the system (or a given one) as the diary file's code
// page: conversions that fail rather than put "?" or a look-alike in place
// of a character the code page lacks.
#pragma once

#include <windows.h>

#include "base/CodePage.h"

class SystemCodePage : public CodePage {
public:
    SystemCodePage() : m_codePage(::GetACP()) {}
    explicit SystemCodePage(UINT codePage) : m_codePage(codePage) {}

    bool ToUtf8(std::string_view bytes, std::string& utf8) const override;
    bool FromUtf8(std::string_view utf8, std::string& bytes) const override;

private:
    UINT m_codePage;
};
