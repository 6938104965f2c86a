// The ANSI code page that texts of the old file layout are written in. The
// core never picks one: the caller passes it (on Windows the system's ANSI
// code page, natively code page 1252), so the window and the tools write the
// same bytes and the native tests check what Windows writes.
#pragma once

#include <string>
#include <string_view>

class CodePage {
public:
    virtual ~CodePage() = default;

    // Appends the UTF-8 form of code-page bytes to utf8. False when a byte
    // (or byte sequence) is not defined in the code page; what was appended
    // is then unspecified.
    virtual bool ToUtf8(std::string_view bytes, std::string& utf8) const = 0;

    // Appends the code-page bytes of UTF-8 text to bytes. False when some
    // character has no exact form in the code page: no best-fit look-alike
    // and no "?" ever stands in for it.
    virtual bool FromUtf8(std::string_view utf8, std::string& bytes) const = 0;
};

// Windows code page 1252 (Western European) as Windows converts it: the five
// bytes the standard leaves open (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// controls of the same value, so every byte round-trips.
class CodePage1252 : public CodePage {
public:
    bool ToUtf8(std::string_view bytes, std::string& utf8) const override;
    bool FromUtf8(std::string_view utf8, std::string& bytes) const override;
};
