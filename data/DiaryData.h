// The diary's content: the entry list with its unsaved-changes flag, and the
// reader and writer of the diary file format. The main window derives from
// this class, so these are its members; tests use the class alone.
#pragma once

#include <string>

#include "base/CodePage.h"
#include "data/DiaryEntry.h"
#include "data/DiaryStream.h"
#include "base/ByteStreams.h"
#include "base/PortableTypes.h"

class CDiaryData {
public:
    CDiaryData() = default;
    virtual ~CDiaryData();
    CDiaryData(const CDiaryData&) = delete;
    CDiaryData& operator=(const CDiaryData&) = delete;

    // Empties the list down to the head and stores the end marker.
    void ResetEntries();

    void SetEntry(short day, short month, short year, const CString& text);
    // The same, taking over the text's buffer instead of copying it.
    void SetEntry(short day, short month, short year, CString&& text);
    void RemoveEntry(short day, short month, short year);
    CString GetEntry(short day, short month, short year) const;
    void ClearEntries();
    // The first node in key order (the end marker when the list holds no
    // record); walk on with m_pNext until the node whose m_pNext is null.
    const DiaryEntry* FirstEntry() const;

    // The file's bytes for the whole list, appended to out; texts the code
    // page holds are stored in it, the others as UTF-8.
    void WriteDiary(std::string& out, const CodePage& codePage) const;
    // The same bytes, handed to sink in pieces of about chunkSize bytes as
    // they are produced; false as soon as a write fails.
    bool WriteDiary(ByteSink& sink, const CodePage& codePage,
                    size_t chunkSize = DiaryStream::kChunkSize) const;

    // Replaces the list with the records of the stream. Returns false after
    // an unexpected end of the file, or when the stream's source finds the
    // file damaged past the last record; the list and the flag are then as
    // they were. Texts come out as UTF-8: those of the code page converted, with
    // U+FFFD for whatever cannot be decoded.
    bool ReadDiary(DiaryStream& stream, const CodePage& codePage);

    BOOL m_bModified = FALSE;

private:
    friend class DiaryFieldReader;

    static void WriteNumber(short value, std::string& out);
    static int ReadNumber(DiaryStream& stream);
    static CString ReadText(DiaryStream& stream, const CodePage& codePage);
    static int ReadChar(DiaryStream& stream);

    DiaryEntry* Find(short day, short month, short year) const;

    // The list's last node, the end marker: lets records that arrive in key
    // order be appended without a walk. The list has one owner at a time.
    DiaryEntry* m_pLast = nullptr;
};
