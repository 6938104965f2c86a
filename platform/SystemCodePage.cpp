#include "platform/SystemCodePage.h"

#include "platform/WideText.h"

namespace {

// The UTF-16 form of bytes in a code page; false for an undefined or
// incomplete byte sequence.
bool StrictWide(UINT codePage, std::string_view bytes, std::wstring& wide) {
    wide.clear();
    if (bytes.empty())
        return true;
    const int size = static_cast<int>(bytes.size());
    const int length =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<size_t>(length));
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                                 length) == length;
}

} // namespace

bool SystemCodePage::ToUtf8(std::string_view bytes, std::string& utf8) const {
    std::wstring wide;
    if (!StrictWide(m_codePage, bytes, wide))
        return false;
    utf8 += Utf8FromWide(wide);
    return true;
}

bool SystemCodePage::FromUtf8(std::string_view utf8, std::string& bytes) const {
    std::wstring wide;
    if (!StrictWide(CP_UTF8, utf8, wide))
        return false;
    if (m_codePage == CP_UTF8) { // a system set to UTF-8 holds every character
        bytes.append(utf8);
        return true;
    }
    if (wide.empty())
        return true;
    const int size = static_cast<int>(wide.size());
    // No best-fit look-alike; and a character without a form of its own
    // would come out as the default character, which must not be written.
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(m_codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                             nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return false;
    const size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(length));
    usedDefault = FALSE;
    return ::WideCharToMultiByte(m_codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, &bytes[start],
                                 length, nullptr, &usedDefault) == length &&
           !usedDefault;
}
