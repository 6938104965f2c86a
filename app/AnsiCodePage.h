// The system's ANSI code page, which the window's texts are written in, as
// Windows converts it.
#pragma once

#include "data/CodePage.h"

class CAnsiCodePage : public CodePage {
public:
    bool ToUtf8(std::string_view bytes, std::string& utf8) const override;
    bool FromUtf8(std::string_view utf8, std::string& bytes) const override;
};
