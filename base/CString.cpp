/*
 * Wraps std::string with forgiving edges: a null assigned or appended counts as empty text, and
 * Left and Mid clamp their arguments instead of throwing. Positions and lengths count bytes, so a
 * cut can fall inside a UTF-8 character. GetBuffer and ReleaseBuffer form a pair, and the length
 * is not meaningful between them.
 */
#include "base/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

CString& CString::operator=(const char* text) {
    m_str = text ? text : "";
    return *this;
}

CString& CString::operator+=(const CString& text) {
    m_str += text.m_str;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text)
        m_str += text;
    return *this;
}

CString& CString::operator+=(char c) {
    m_str += c;
    return *this;
}

// Here text must not be null, and the comparison ends at the first NUL.
int CString::Compare(const char* text) const {
    return std::strcmp(m_str.c_str(), text);
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and args stays fresh for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        m_str.clear();
    } else {
        // One byte more for the terminator: "%d" with 123 needs 3, writes into 4 and is cut back
        // to 3. The separate buffer lets an argument point into this string's own text.
        std::string result(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(&result[0], result.size(), format, args);
        result.resize(static_cast<size_t>(needed));
        m_str = std::move(result);
    }
    va_end(args);
}

CString CString::Left(int count) const {
    return CString(m_str.substr(0, static_cast<size_t>(std::max(count, 0))));
}

CString CString::Mid(int first) const {
    // substr throws when the start is past the end; Mid(9) of "diary" starts at 5 instead and
    // gives an empty string.
    const size_t from = std::min(static_cast<size_t>(std::max(first, 0)), m_str.size());
    return CString(m_str.substr(from));
}

CString CString::Mid(int first, int count) const {
    const size_t from = std::min(static_cast<size_t>(std::max(first, 0)), m_str.size());
    return CString(m_str.substr(from, static_cast<size_t>(std::max(count, 0))));
}

char* CString::GetBuffer(int minLength) {
    // Only ever grows, padding with NULs; the pointer holds until the string next changes.
    if (minLength > GetLength())
        m_str.resize(static_cast<size_t>(minLength));
    return &m_str[0];
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_str.c_str()));
    m_str.resize(static_cast<size_t>(newLength));
}

CString operator+(const CString& a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const char* b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const char* a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

// Compares the full lengths, bytes after an embedded NUL included, unlike the overloads taking a
// const char*.
bool operator==(const CString& a, const CString& b) {
    return a.Str() == b.Str();
}
bool operator==(const CString& a, const char* b) {
    return a.Compare(b) == 0;
}
bool operator==(const char* a, const CString& b) {
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const CString& b) {
    return !(a == b);
}
