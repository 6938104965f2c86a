// The bytes of a diary file as read from disk, seen through the C runtime's
// text-mode translation: CR LF reads as LF, a lone CR stays, and the byte
// 0x1A ends the file. The bytes come from a source a chunk at a time, so only
// one chunk is held; a read error ends the bytes where it happened.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "base/ByteStreams.h"

class DiaryStream {
public:
    static constexpr size_t kChunkSize = 1 << 16;

    // The whole file at once, already in memory.
    explicit DiaryStream(std::string fileBytes) : m_bytes(std::move(fileBytes)) {}
    // The file read from source in chunks of chunkSize m_bytes.
    explicit DiaryStream(ByteSource& source, size_t chunkSize = kChunkSize)
        : m_source(&source), m_file(&source), m_chunkSize(std::max<size_t>(chunkSize, 1)) {}

    // Where the next byte lies in the file.
    size_t Offset() const { return m_base + m_pos; }
    // Whether bytes are left, a Ctrl-Z included.
    bool HasMoreBytes() { return m_pos < m_bytes.size() || Refill(); }
    // Once the reader is done: whether the source found the file whole
    // (see ByteSource::Finish).
    bool SourceWhole() { return !m_file || m_file->Finish(); }
    // The next byte after translation, or -1 at the end of the file.
    int Get() {
        if ((m_pos >= m_bytes.size() && !Refill()) || m_bytes[m_pos] == '\x1A')
            return -1;
        const unsigned char c = static_cast<unsigned char>(m_bytes[m_pos++]);
        if (c == '\r' && (m_pos < m_bytes.size() || Refill()) && m_bytes[m_pos] == '\n') {
            ++m_pos;
            return '\n';
        }
        return c;
    }

    // Appends to out, in bulk, what Get would return for the bytes up to
    // the next 0x1A, 0x80 or NUL or the chunk's end, and stops in front of
    // that byte, which is left for Get and the field routines. Loading is
    // fast only when the bulk of a field goes this way.
    void TakeRun(std::string& out) {
        // Most fields are numbers of a few digits: for them, byte by byte is
        // cheaper than the searches below.
        const char* const data = m_bytes.c_str(); // its terminator ends every run
        for (int i = 0; i < 8; ++i) {
            const char c = data[m_pos];
            if (c == '\r')
                break;
            if (IsStop(c))
                return;
            out += c;
            ++m_pos;
        }
        size_t end = std::min(NextSeparatorOrNul(), NextCtrlZ(NextSeparatorOrNul()));
        // A CR that ends the chunk may be the first half of a CR LF: Get
        // looks past the chunk's edge for it.
        if (end == m_bytes.size() && end > m_pos && m_bytes[end - 1] == '\r')
            --end;
        AppendTranslated(end, out);
    }

private:
    // Drops the bytes read and reads the next chunk; false at the end.
    bool Refill() {
        if (!m_source)
            return false;
        m_base += m_bytes.size();
        m_bytes.resize(m_chunkSize);
        m_bytes.resize(m_source->Read(&m_bytes[0], m_chunkSize));
        m_pos = 0;
        m_nextSeparator = 0;
        m_nextCtrlZ = 0;
        if (m_bytes.empty())
            m_source = nullptr; // nothing is read after the end or an error
        return !m_bytes.empty();
    }

    static bool IsStop(char c) { return c == '\x80' || c == '\0' || c == '\x1A'; }

    // Where the next 0x80 or NUL is, the terminator at the latest. Kept
    // until m_pos passes it, so that no byte is searched twice however many
    // runs a field has.
    size_t NextSeparatorOrNul() {
        if (m_nextSeparator <= m_pos) {
            const char* const data = m_bytes.c_str();
            const char* const found = std::strchr(data + m_pos, '\x80');
            m_nextSeparator =
                found ? static_cast<size_t>(found - data) : m_pos + std::strlen(data + m_pos);
        }
        return m_nextSeparator;
    }

    // Where the next 0x1A before limit is, or limit; kept like the above.
    size_t NextCtrlZ(size_t limit) {
        if (m_nextCtrlZ <= m_pos) {
            const char* const data = m_bytes.data();
            const void* const found = std::memchr(data + m_pos, '\x1A', limit - m_pos);
            m_nextCtrlZ =
                found ? static_cast<size_t>(static_cast<const char*>(found) - data) : limit;
        }
        return m_nextCtrlZ;
    }

    // Appends the bytes up to end, which holds a stop byte, the chunk's last
    // CR or the chunk's end (never LF), with CR LF read as LF.
    void AppendTranslated(size_t end, std::string& out) {
        // Room for the whole run, which translation only shortens; growing at
        // least twofold keeps a field of many short runs linear.
        const size_t length = out.size();
        if (out.capacity() < length + (end - m_pos))
            out.reserve(std::max(2 * out.capacity(), length + (end - m_pos)));
        out.resize(length + (end - m_pos));
        char* into = &out[length];
        const char* from = m_bytes.c_str() + m_pos;
        const char* const last = m_bytes.c_str() + end;
        const char* const fileEnd = m_bytes.c_str() + m_bytes.size();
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
        m_pos = static_cast<size_t>(from - m_bytes.c_str());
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

    ByteSource* m_source = nullptr; // null once the bytes have ended
    ByteSource* m_file = nullptr;   // the source still, for SourceWhole
    size_t m_chunkSize = kChunkSize;
    std::string m_bytes; // the chunk being read
    size_t m_base = 0;   // the chunk's offset in the file
    size_t m_pos = 0;    // the next byte in the chunk
    size_t m_nextSeparator = 0;
    size_t m_nextCtrlZ = 0;
};
