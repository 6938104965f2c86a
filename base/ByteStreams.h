// Where a file's bytes come from and go to, a piece at a time, so that a
// file is never held in memory whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Fills buffer with up to size bytes and returns how many; 0 at the end, and
// on a read error, which thus ends the bytes where it happened.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t Read(char* buffer, size_t size) = 0;
    // Called once the reader has what it needs: reads on past the bytes not
    // taken and tells whether the file was whole. Only a source that knows
    // its end (an encrypted stream's final chunk) can tell; the others read
    // nothing and say yes, as the plain layout ignores what follows.
    virtual bool Finish() { return true; }
};

// Fills buffer from the source until it is full or the bytes end, however
// the source splits them; how many it got.
inline size_t ReadFully(ByteSource& source, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const size_t taken = source.Read(buffer + got, size - got);
        if (taken == 0)
            break;
        got += taken;
    }
    return got;
}

// Takes bytes in order; false when they could not be written.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(std::string_view bytes) = 0;
};

// Bytes already in memory, which must outlive the source.
class StringSource : public ByteSource {
public:
    explicit StringSource(std::string_view bytes) : m_bytes(bytes) {}
    explicit StringSource(std::string&&) = delete; // would dangle
    size_t Read(char* buffer, size_t size) override {
        const size_t taken = m_bytes.copy(buffer, size, m_pos);
        m_pos += taken;
        return taken;
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// The bytes already taken from a source (a file's first bytes, read to
// tell its layout), given again, then the rest of that source; so that one
// open file is read whole without opening it twice.
class PrefixedSource : public ByteSource {
public:
    PrefixedSource(std::string_view prefix, ByteSource& rest) : m_prefix(prefix), m_rest(rest) {}
    size_t Read(char* buffer, size_t size) override {
        if (m_pos == m_prefix.size())
            return m_rest.Read(buffer, size);
        const size_t taken = m_prefix.copy(buffer, size, m_pos);
        m_pos += taken;
        return taken;
    }
    bool Finish() override { return m_rest.Finish(); }

private:
    std::string_view m_prefix;
    ByteSource& m_rest;
    size_t m_pos = 0;
};

class StringSink : public ByteSink {
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    bool Write(std::string_view bytes) override {
        m_out.append(bytes);
        return true;
    }

private:
    std::string& m_out;
};
