// The diary's content: the entry list with its unsaved-changes flag, and the
// reader and writer of the diary file format. The main window derives from
// this class, so these are its members; tests use the class alone.
#pragma once

#include <string>
#include <vector>

#include "base/ByteStreams.h"
#include "base/CodePage.h"
#include "base/PortableTypes.h"
#include "data/diary/DiaryEntry.h"
#include "data/diary/DiaryReader.h"
#include "data/diary/DiaryStream.h"

// A text not yet in the list: what an edit holds, as storing it would keep
// it; an empty text is no record.
struct UnstoredText {
    short day;
    short month;
    short year;
    CString text;
};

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
    // The to-do list's text and the alarm record's, each kept in the list
    // under its own key; "" when the diary has none. Setting "" removes it.
    CString GetTodo() const;
    void SetTodo(const CString& text);
    CString GetAlarmRecord() const;
    void SetAlarmRecord(const CString& record);
    // Whether the key is a dated entry's, between the list's head and the
    // records that sort after every date (the alarm, to-do and end records),
    // so that a walk meets the dated entries first.
    static bool IsDatedKey(short day, short month, short year);
    static bool IsDatedEntry(const DiaryEntry& node) {
        return IsDatedKey(node.m_nDay, node.m_nMonth, node.m_nYear);
    }

    // The first node in key order (the end marker when the list holds no
    // record); walk on with m_pNext until the node whose m_pNext is null.
    const DiaryEntry* FirstEntry() const;
    // The same for a merge that moves texts out and back: it never changes a
    // node's key or links.
    DiaryEntry* FirstEntry();

    // The file's bytes for the whole list, appended to out; texts the code
    // page holds are stored in it, the others as UTF-8.
    void WriteDiary(std::string& out, const CodePage& codePage) const;
    // The same bytes, handed to sink in pieces of about chunkSize bytes as
    // they are produced; false as soon as a write fails.
    bool WriteDiary(ByteSink& sink, const CodePage& codePage,
                    size_t chunkSize = DiaryStream::kChunkSize) const;
    // The bytes the diary would have with the texts stored as well, leaving
    // the list as it is.
    bool WriteDiary(ByteSink& sink, const CodePage& codePage,
                    const std::vector<UnstoredText>& unstored,
                    size_t chunkSize = DiaryStream::kChunkSize) const;

    // Replaces the list with the records of the stream. Returns false after
    // an unexpected end of the file, or when the stream's source finds the
    // file damaged past the last record; the list and the flag are then as
    // they were. Texts come out as UTF-8: those of the code page converted, with
    // U+FFFD for whatever cannot be decoded.
    bool ReadDiary(DiaryStream& stream, const CodePage& codePage);
    // The same through a reader the caller keeps, to see where it stopped.
    bool ReadDiary(DiaryReader& reader);

    BOOL m_bModified = FALSE;

    // Grows with every change to the list's content, so that what was
    // found in it can be told to be still as it is.
    unsigned long long ChangeCount() const { return m_nChanges; }

private:
    static void WriteNumber(short value, std::string& out);
    // The field routines, handed to the reader.
    static int ReadNumber(DiaryReader& reader);
    static CString ReadText(DiaryReader& reader);
    static int ReadChar(DiaryReader& reader);

    DiaryEntry* Find(short day, short month, short year) const;

    // The list's last node, the end marker: lets records that arrive in key
    // order be appended without a walk. The list has one owner at a time.
    DiaryEntry* m_pLast = nullptr;
    unsigned long long m_nChanges = 0;
};
