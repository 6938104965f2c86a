// The bytes of a diary file as read from disk, seen through the C runtime's
// text-mode translation: CR LF reads as LF, a lone CR stays, and the byte
// 0x1A ends the file. The shell reads the whole file (up to a read error,
// which thus counts as the end) and the reader takes its bytes from here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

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
        for (;;) {
            const size_t end = std::min(
                {Next('\x80', m_nextSeparator), Next('\0', m_nextNul), Next('\x1A', m_nextCtrlZ)});
            AppendTranslated(end, out);
            if (pos >= bytes.size() || IsStop(bytes[pos]))
                return;
        }
    }

private:
    // How far ahead one search looks: far enough for few calls, near enough
    // that the bytes are still in the cache when they are copied.
    static constexpr size_t kLookAhead = 1 << 16;

    static bool IsStop(char c) { return c == '\x80' || c == '\0' || c == '\x1A'; }

    // The first c at or after pos, or where the search gave up, looking no
    // further than kLookAhead. Remembered in known until pos reaches it, so
    // every byte is searched once however short the runs are.
    size_t Next(char c, size_t& known) const {
        if (known <= pos) {
            const size_t length = std::min(bytes.size() - pos, kLookAhead);
            const char* const from = bytes.data() + pos;
            const void* const found = std::memchr(from, c, length);
            known = pos +
                    (found ? static_cast<size_t>(static_cast<const char*>(found) - from) : length);
        }
        return known;
    }

    // Appends the bytes up to end with CR LF read as LF. A pair across end
    // is taken whole: end holds no LF when it is a stop byte.
    void AppendTranslated(size_t end, std::string& out) {
        const char* const data = bytes.c_str(); // its terminator follows a CR at the end
        // Room for the whole run, which translation only shortens; growing at
        // least twofold keeps a field of many short runs linear.
        size_t length = out.size();
        if (out.capacity() < length + (end - pos))
            out.reserve(std::max(2 * out.capacity(), length + (end - pos)));
        out.resize(length + (end - pos));
        char* const into = &out[0];
        while (pos < end) {
            const void* const cr = nullptr;
            const size_t next = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : end;
            std::memcpy(into + length, data + pos, next - pos);
            length += next - pos;
            pos = next;
            if (pos == end)
                break;
            if (data[pos + 1] == '\n') {
                into[length++] = '\n';
                pos += 2;
            } else {
                into[length++] = '\r';
                ++pos;
            }
        }
        out.resize(length);
    }

    size_t m_nextSeparator = 0;
    size_t m_nextNul = 0;
    size_t m_nextCtrlZ = 0;
};
