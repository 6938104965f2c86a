// The bytes of a diary file as read from disk, seen through the C runtime's
// text-mode translation: CR LF reads as LF, a lone CR stays, and the byte
// 0x1A ends the file. The shell reads the whole file (up to a read error,
// which thus counts as the end) and the reader takes its bytes from here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

struct DiaryStream {
    explicit DiaryStream(std::string fileBytes) : bytes(std::move(fileBytes)) {}

    std::string bytes; // the file as stored on disk
    size_t pos = 0;
    bool eof = false;     // the end-of-file indicator, as feof reports it
    bool stopped = false; // an unexpected end was met; nothing more is read

    // The next byte after translation, or -1 at the end of the file, which
    // also sets the end-of-file indicator.
    int Get() {
        if (pos >= bytes.size() || bytes[pos] == '\x1A') {
            eof = true;
            return -1;
        }
        const unsigned char c = static_cast<unsigned char>(bytes[pos++]);
        if (c == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
            return '\n';
        }
        return c;
    }

    // Appends to out, in bulk, what Get would return for the bytes up to
    // the next 0x1A, 0x80 or NUL, and stops in front of that byte, which is
    // left for Get and the field routines. Loading is fast only when the bulk
    // of a field goes this way.
    void TakeRun(std::string& out) {
        // Most fields are numbers of a few digits: for them, byte by byte is
        // cheaper than the searches below.
        const char* const data = bytes.c_str(); // its terminator ends every run
        for (int i = 0; i < 8; ++i) {
            const char c = data[pos];
            if (c == '\r')
                break;
            if (IsStop(c))
                return;
            out += c;
            ++pos;
        }
        const size_t field = NextSeparatorOrNul();
        AppendTranslated(std::min(field, NextCtrlZ(field)), out);
    }

private:
    static bool IsStop(char c) { return c == '\x80' || c == '\0' || c == '\x1A'; }

    // Where the next 0x80 or NUL is, the terminator at the latest. Kept
    // until pos passes it, so that no byte is searched twice however many
    // runs a field has.
    size_t NextSeparatorOrNul() {
        if (m_nextSeparator <= pos) {
            const char* const data = bytes.c_str();
            const char* const found = std::strchr(data + pos, '\x80');
            m_nextSeparator =
                found ? static_cast<size_t>(found - data) : pos + std::strlen(data + pos);
        }
        return m_nextSeparator;
    }

    // Where the next 0x1A before limit is, or limit; kept like the above.
    size_t NextCtrlZ(size_t limit) {
        if (m_nextCtrlZ <= pos) {
            const char* const data = bytes.data();
            const void* const found = std::memchr(data + pos, '\x1A', limit - pos);
            m_nextCtrlZ =
                found ? static_cast<size_t>(static_cast<const char*>(found) - data) : limit;
        }
        return m_nextCtrlZ;
    }

    // Appends the bytes up to end, which holds a stop byte (never LF), with
    // CR LF read as LF.
    void AppendTranslated(size_t end, std::string& out) {
        // Room for the whole run, which translation only shortens; growing at
        // least twofold keeps a field of many short runs linear.
        const size_t length = out.size();
        if (out.capacity() < length + (end - pos))
            out.reserve(std::max(2 * out.capacity(), length + (end - pos)));
        out.resize(length + (end - pos));
        char* into = &out[length];
        const char* from = bytes.c_str() + pos;
        const char* const last = bytes.c_str() + end;
        const char* const fileEnd = bytes.c_str() + bytes.size();
        while (from < last) {
            Prefetch(from + std::min(kPrefetchAhead, static_cast<size_t>(fileEnd - from)));
            const char* cr = static_cast<const char*>(std::memchr(from, '\r', last - from));
            if (!cr)
                cr = last;
            std::memcpy(into, from, cr - from);
            into += cr - from;
            from = cr;
            // This CR and any right behind it, without another search: a
            // text's line break is stored CR CR LF.
            while (from < last && *from == '\r') {
                if (from[1] == '\n') {
                    *into++ = '\n';
                    from += 2;
                } else {
                    *into++ = '\r';
                    ++from;
                }
            }
        }
        pos = static_cast<size_t>(from - bytes.c_str());
        out.resize(static_cast<size_t>(into - out.data()));
    }

    // Asks for the bytes a page ahead: the hardware fetches ahead only
    // within a page, and a big diary otherwise waits for memory at each new
    // one. Only a hint, which reads nothing.
    static constexpr size_t kPrefetchAhead = 4096;
    static void Prefetch(const char* address) {
#if defined(__GNUC__)
        __builtin_prefetch(address);
#else
        (void)address;
#endif
    }

    size_t m_nextSeparator = 0;
    size_t m_nextCtrlZ = 0;
};
