// The bytes of a diary file as read from disk, seen through the C runtime's
// text-mode translation: CR LF reads as LF, a lone CR stays, and the byte
// 0x1A ends the file. The shell reads the whole file (up to a read error,
// which thus counts as the end) and the reader takes its bytes from here.
#pragma once

#include <cstddef>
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
};
