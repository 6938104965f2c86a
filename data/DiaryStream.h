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
        const char* const data = bytes.c_str(); // its terminator ends every scan
        const size_t end = pos + std::strcspn(data + pos, "\x1A\x80");
        // Room for the whole run, which translation only shortens; growing at
        // least twofold keeps a field of many short runs linear.
        if (out.capacity() < out.size() + (end - pos))
            out.reserve(std::max(2 * out.capacity(), out.size() + (end - pos)));
        while (pos < end) {
            const void* const cr = std::memchr(data + pos, '\r', end - pos);
            const size_t next = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : end;
            out.append(data + pos, next - pos);
            pos = next;
            if (pos == end)
                break;
            // A CR LF pair never straddles the end: the byte there is no LF.
            if (data[pos + 1] == '\n') {
                out += '\n';
                pos += 2;
            } else {
                out += '\r';
                ++pos;
            }
        }
    }
};
