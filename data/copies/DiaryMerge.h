// Merging two copies of one diary record by record: the day is the unit, so
// a merge is exact. The base is a 16-byte hash of every record's text as the
// file held it when it was last read or written, which tells which side
// changed a record without a second copy of the texts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/CString.h"
#include "data/diary/DiaryCheck.h" // DiaryRecord: one record as a file holds it
#include "data/diary/DiaryReader.h"

class CDiaryData;

// In key order, one record per key, only keys the entry list can hold.
using DiaryRecords = std::vector<DiaryRecord>;

// Reads a whole diary file's records by the loader's rules (a later record
// of a key wins, keys the list cannot hold are dropped). False when the file
// ends early or is damaged; records is then empty.
bool ReadDiaryRecords(DiaryReader& reader, DiaryRecords& records);
// The list's records, texts copied.
DiaryRecords RecordsOf(const CDiaryData& diary);

using RecordHash = std::array<unsigned char, 16>;
// A keyed hash's key: hashes made under different keys never match.
using RecordHashKey = std::array<unsigned char, 16>;
// The key drawn at this program's start, which every base made here uses.
const RecordHashKey& ProcessHashKey();
RecordHash HashRecordText(const CString& text, const RecordHashKey& key);
RecordHash HashRecordText(const CString& text); // under ProcessHashKey

// The hashes of every record of one state of the file, under one key. An
// empty base is the same as no base: every record counts as added on the
// side that holds it.
class DiaryBase {
public:
    struct Entry {
        short day, month, year;
        RecordHash hash;
    };

    static DiaryBase Of(const CDiaryData& diary);
    static DiaryBase Of(const DiaryRecords& records);
    // A base kept by an earlier run of the program (in a recovery copy),
    // hashed under that run's key. False, the base left empty, unless the
    // entries are in strict key order with keys the list can hold.
    bool Restore(const RecordHashKey& key, std::vector<Entry> entries);
    // Null when the base held no record under the key.
    const RecordHash* Find(short day, short month, short year) const;
    size_t Size() const { return m_records.size(); }
    // The hash of the i-th record, in the order of the records it was made of.
    const RecordHash& HashAt(size_t i) const { return m_records[i].hash; }
    const std::vector<Entry>& Entries() const { return m_records; }
    // What the hashes were made under: a text matches a hash only when
    // hashed under the same key.
    const RecordHashKey& Key() const { return m_key; }
    // Bytes held, for the benchmark's figure.
    size_t MemoryBytes() const { return m_records.capacity() * sizeof(Entry); }

private:
    RecordHashKey m_key = ProcessHashKey();
    std::vector<Entry> m_records;
};

// The line put between the two texts of a record both sides changed.
extern const char* const kOtherCopyMarker;

enum class RecordKind { Day, Todo, Alarm };
RecordKind KindOfKey(short day, short month, short year);

// What a merge keeps of one record. Absent texts are null; base is the
// record's hash under key. theirsHash, when given, is the hash of theirs
// under the same key, which spares hashing it again.
enum class MergeChoice { Mine, Theirs, Joined };
MergeChoice ChooseRecord(RecordKind kind, const RecordHashKey& key, const RecordHash* base,
                         const CString* mine, const CString* theirs,
                         const RecordHash* theirsHash = nullptr);
// Mine, then the marker on a line of its own, then theirs.
CString JoinTexts(const CString& mine, const CString& theirs);

struct MergeSummary {
    int daysTaken = 0;  // dated entries that came from theirs: added, changed or deleted
    int daysJoined = 0; // dated entries both changed, now holding both texts
    bool todoJoined = false;
    // Their alarm record, changed there and given way to mine (two alarms
    // cannot both ring); empty when the merge dropped none.
    CString theirAlarmNotTaken;
    bool AnyJoined() const { return daysJoined > 0 || todoJoined; }
};

// "Merged The Other Copy: 1 Days Taken From It, 0 Days Changed On Both Kept
// Both Texts.", and what of theirs it did not take.
std::string DescribeMerge(const MergeSummary& summary);

// Merges theirs into the diary (mine) against the base, which may be null
// for none. The diary is modified only where the merge changes a record.
// next, when given, becomes the base of theirs, each of its records hashed
// once for both uses.
MergeSummary MergeIntoDiary(CDiaryData& diary, DiaryRecords theirs, const DiaryBase* base,
                            DiaryBase* next = nullptr);
// The same over records alone, for the tool: mine becomes the merge.
MergeSummary MergeRecords(DiaryRecords& mine, DiaryRecords theirs, const DiaryBase* base);

// How many dated entries of the diary the merge of theirs against the base
// would delete (deleted there, unchanged here), without merging: what the
// user is told before agreeing to it.
int CountMergeDeletions(const CDiaryData& diary, const DiaryRecords& theirs, const DiaryBase* base);
