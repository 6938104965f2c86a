// The one reader of the diary file's fields, for the loader and the damage
// check alike: numbers and texts field by field over the translated bytes,
// with the end-of-file indicator the field routines stop at.
#pragma once

#include <cstddef>

#include "base/CString.h"
#include "base/CodePage.h"
#include "data/diary/DiaryStream.h"

class DiaryReader {
public:
    // Both must outlive the reader.
    DiaryReader(DiaryStream& stream, const CodePage& codePage)
        : m_stream(stream), m_codePage(codePage) {}
    DiaryReader(DiaryStream&&, const CodePage&) = delete;
    DiaryReader(DiaryStream&, CodePage&&) = delete; // would dangle
    DiaryReader(const DiaryReader&) = delete;
    DiaryReader& operator=(const DiaryReader&) = delete;

    // The next byte, or EOF at the end of the file, which sets the
    // end-of-file indicator. A read with the indicator set stops the reader:
    // the file ended before the field being read, and nothing more is read.
    int Char();
    // The next number field by atoi's rules (a value beyond int saturates);
    // its separator is consumed.
    int Number();
    // The next text field in UTF-8: texts of the code page converted, with
    // U+FFFD for whatever cannot be decoded; its separator is consumed.
    CString Text();

    // The reader met the file's end before the field it was reading ended.
    bool Stopped() const { return m_stopped; }
    // Once the fields are read: whether the source found the file whole (a
    // protected file's damage may lie past the last record). If not, the
    // reader stops as at an unexpected end.
    bool SourceWhole() {
        if (!m_stream.SourceWhole())
            m_stopped = true;
        return !m_stopped;
    }
    // Where the next byte lies in the file.
    size_t Offset() const { return m_stream.Offset(); }
    // Whether bytes are left, a Ctrl-Z included.
    bool HasMoreBytes() { return m_stream.HasMoreBytes(); }

private:
    DiaryStream& m_stream;
    const CodePage& m_codePage;
    bool m_eof = false;     // the end-of-file indicator, as feof reports it
    bool m_stopped = false; // an unexpected end was met
};
