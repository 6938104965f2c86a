#include "data/copies/DiaryMerge.h"

#include <sodium.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "data/diary/AlarmRecord.h"
#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"

const char* const kOtherCopyMarker = "----- Also Written On The Other Copy -----";

namespace {

short NarrowKey(int value) {
    return static_cast<short>(std::clamp(value, SHRT_MIN, SHRT_MAX));
}

int Compare(const DiaryRecord& a, const DiaryRecord& b) {
    return CompareKeys(a.day, a.month, a.year, b.day, b.month, b.year);
}

// The keys between the list's head and its end marker.
bool ListHolds(short day, short month, short year) {
    return CompareKeys(day, month, year, 0, 0, 0) > 0 &&
           CompareKeys(day, month, year, kEndMarkerKey, kEndMarkerKey, kPseudoYear) < 0;
}

} // namespace

bool ReadDiaryRecords(DiaryReader& reader, DiaryRecords& records) {
    records.clear();
    const int count = reader.Number();
    if (reader.Stopped())
        return false;
    for (int i = 0; i < count; ++i) {
        DiaryRecord record;
        record.day = NarrowKey(reader.Number());
        record.month = NarrowKey(reader.Number());
        record.year = NarrowKey(reader.Number());
        record.text = reader.Text();
        if (reader.Stopped()) {
            records.clear();
            return false;
        }
        if (ListHolds(record.day, record.month, record.year))
            records.push_back(std::move(record));
    }
    if (!reader.SourceWhole()) {
        records.clear();
        return false;
    }
    // The loader stores records one by one, so the last of a key wins. A
    // file's records come in key order, so the sort finds little to do.
    const auto before = [](const DiaryRecord& a, const DiaryRecord& b) {
        return Compare(a, b) < 0;
    };
    if (!std::is_sorted(records.begin(), records.end(), before))
        std::stable_sort(records.begin(), records.end(), before);
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (i + 1 == records.size() || Compare(records[i], records[i + 1]) != 0) {
            if (kept != i)
                records[kept] = std::move(records[i]);
            ++kept;
        }
    records.resize(kept);
    return true;
}

DiaryRecords RecordsOf(const CDiaryData& diary) {
    DiaryRecords records;
    for (const DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext)
        records.push_back({node->m_nDay, node->m_nMonth, node->m_nYear, node->m_strText});
    return records;
}

const RecordHashKey& ProcessHashKey() {
    // Hashes meet only hashes made under the same key, so a key drawn at
    // start serves: SipHash is several times faster than BLAKE2b here, and
    // its secret key leaves no text made up to collide. A recovery copy
    // keeps its base with the key, inside its encryption when protected.
    static const auto key = [] {
        RecordHashKey drawn{};
        if (sodium_init() >= 0)
            randombytes_buf(drawn.data(), drawn.size());
        return drawn;
    }();
    return key;
}

RecordHash HashRecordText(const CString& text, const RecordHashKey& key) {
    static_assert(std::tuple_size<RecordHash>::value == crypto_shorthash_siphashx24_BYTES,
                  "a record's hash is one SipHash-128 output");
    static_assert(std::tuple_size<RecordHashKey>::value == crypto_shorthash_siphashx24_KEYBYTES,
                  "a record's hash is keyed by one SipHash key");
    RecordHash hash{};
    crypto_shorthash_siphashx24(hash.data(),
                                reinterpret_cast<const unsigned char*>(text.GetString()),
                                static_cast<unsigned long long>(text.GetLength()), key.data());
    return hash;
}

RecordHash HashRecordText(const CString& text) {
    return HashRecordText(text, ProcessHashKey());
}

DiaryBase DiaryBase::Of(const CDiaryData& diary) {
    DiaryBase base;
    for (const DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext)
        base.m_records.push_back(
            {node->m_nDay, node->m_nMonth, node->m_nYear, HashRecordText(node->m_strText)});
    base.m_records.shrink_to_fit();
    return base;
}

DiaryBase DiaryBase::Of(const DiaryRecords& records) {
    DiaryBase base;
    base.m_records.reserve(records.size());
    for (const DiaryRecord& r : records)
        base.m_records.push_back({r.day, r.month, r.year, HashRecordText(r.text)});
    return base;
}

bool DiaryBase::Restore(const RecordHashKey& key, std::vector<Entry> entries) {
    m_key = ProcessHashKey();
    m_records.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!ListHolds(e.day, e.month, e.year) ||
            (i > 0 && CompareKeys(entries[i - 1].day, entries[i - 1].month, entries[i - 1].year,
                                  e.day, e.month, e.year) >= 0))
            return false;
    }
    m_key = key;
    m_records = std::move(entries);
    return true;
}

const RecordHash* DiaryBase::Find(short day, short month, short year) const {
    const auto at =
        std::lower_bound(m_records.begin(), m_records.end(), 0, [&](const Entry& e, int) {
            return CompareKeys(e.day, e.month, e.year, day, month, year) < 0;
        });
    if (at == m_records.end() || at->day != day || at->month != month || at->year != year)
        return nullptr;
    return &at->hash;
}

RecordKind KindOfKey(short day, short month, short year) {
    if (year == kPseudoYear && month == kTodoKey && day == kTodoKey)
        return RecordKind::Todo;
    if (year == kPseudoYear && month == kAlarmKey && day == kAlarmKey)
        return RecordKind::Alarm;
    return RecordKind::Day;
}

MergeChoice ChooseRecord(RecordKind kind, const RecordHashKey& key, const RecordHash* base,
                         const CString* mine, const CString* theirs, const RecordHash* theirsHash) {
    if ((!mine && !theirs) || (mine && theirs && *mine == *theirs))
        return MergeChoice::Mine;
    const auto changed = [&key, base](const CString* text, const RecordHash* known) {
        if (!text)
            return base != nullptr;
        return !base || (known ? *known : HashRecordText(*text, key)) != *base;
    };
    if (!changed(theirs, theirs ? theirsHash : nullptr))
        return MergeChoice::Mine;
    if (!changed(mine, nullptr))
        return MergeChoice::Theirs;
    // Both changed it, differently: a deletion gives way to a change.
    if (!mine)
        return MergeChoice::Theirs;
    if (!theirs)
        return MergeChoice::Mine;
    // Two alarms cannot both ring: the one set here stays.
    return kind == RecordKind::Alarm ? MergeChoice::Mine : MergeChoice::Joined;
}

CString JoinTexts(const CString& mine, const CString& theirs) {
    std::string joined = mine.Str();
    const size_t n = joined.size();
    if (n < 2 || joined[n - 2] != '\r' || joined[n - 1] != '\n')
        joined += "\r\n";
    joined += kOtherCopyMarker;
    joined += "\r\n";
    joined += theirs.Str();
    return CString(std::move(joined));
}

namespace {

// theirsHashes, when given, holds the hashes of theirs in their order. Sets
// changed when the merge differs from mine: a record taken from theirs
// (added, changed or deleted there) or joined.
MergeSummary Merge(DiaryRecords& mine, DiaryRecords theirs, const DiaryBase* base,
                   const DiaryBase* theirsHashes, bool& changed) {
    changed = false;
    MergeSummary summary;
    // A base kept by an earlier run is under that run's key: theirs' hashes,
    // made under this one's for the next base, then tell nothing.
    const RecordHashKey& key = base ? base->Key() : ProcessHashKey();
    if (theirsHashes && theirsHashes->Key() != key)
        theirsHashes = nullptr;
    DiaryRecords merged;
    merged.reserve(std::max(mine.size(), theirs.size()));
    size_t i = 0, j = 0;
    while (i < mine.size() || j < theirs.size()) {
        int order = 0;
        if (i == mine.size())
            order = 1;
        else if (j == theirs.size())
            order = -1;
        else
            order = Compare(mine[i], theirs[j]);
        DiaryRecord* const m = order <= 0 ? &mine[i] : nullptr;
        DiaryRecord* const t = order >= 0 ? &theirs[j] : nullptr;
        const DiaryRecord& record = m ? *m : *t;
        const RecordKind kind = KindOfKey(record.day, record.month, record.year);
        const RecordHash* const baseHash =
            base ? base->Find(record.day, record.month, record.year) : nullptr;
        const RecordHash* const theirsHash = t && theirsHashes ? &theirsHashes->HashAt(j) : nullptr;
        const MergeChoice choice = ChooseRecord(kind, key, baseHash, m ? &m->text : nullptr,
                                                t ? &t->text : nullptr, theirsHash);
        switch (choice) {
        case MergeChoice::Mine:
            // Theirs differs and is not the base's: a change of theirs that
            // gave way, which only an alarm does.
            if (kind == RecordKind::Alarm && m && t && m->text != t->text &&
                (!baseHash ||
                 (theirsHash ? *theirsHash : HashRecordText(t->text, key)) != *baseHash))
                summary.theirAlarmNotTaken = t->text;
            if (m)
                merged.push_back(std::move(*m));
            break;
        case MergeChoice::Theirs:
            changed = true;
            if (kind == RecordKind::Day)
                ++summary.daysTaken;
            if (t)
                merged.push_back(std::move(*t));
            break;
        case MergeChoice::Joined:
            changed = true;
            if (kind == RecordKind::Day)
                ++summary.daysJoined;
            else
                summary.todoJoined = true;
            m->text = JoinTexts(m->text, t->text);
            merged.push_back(std::move(*m));
            break;
        }
        if (m)
            ++i;
        if (t)
            ++j;
    }
    mine = std::move(merged);
    return summary;
}

} // namespace

MergeSummary MergeRecords(DiaryRecords& mine, DiaryRecords theirs, const DiaryBase* base) {
    bool changed = false;
    return Merge(mine, std::move(theirs), base, nullptr, changed);
}

int CountMergeDeletions(const CDiaryData& diary, const DiaryRecords& theirs,
                        const DiaryBase* base) {
    // Without a base nothing counts as deleted on their side.
    if (!base)
        return 0;
    int deleted = 0;
    size_t j = 0;
    for (const DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext) {
        const DiaryRecord key{node->m_nDay, node->m_nMonth, node->m_nYear, CString()};
        while (j < theirs.size() && Compare(theirs[j], key) < 0)
            ++j;
        if (j < theirs.size() && Compare(theirs[j], key) == 0)
            continue;
        if (KindOfKey(key.day, key.month, key.year) != RecordKind::Day)
            continue;
        if (ChooseRecord(RecordKind::Day, base->Key(), base->Find(key.day, key.month, key.year),
                         &node->m_strText, nullptr) == MergeChoice::Theirs)
            ++deleted;
    }
    return deleted;
}

MergeSummary MergeIntoDiary(CDiaryData& diary, DiaryRecords theirs, const DiaryBase* base,
                            DiaryBase* next) {
    // Made aside, as next may be the base itself.
    DiaryBase theirsHashes;
    if (next)
        theirsHashes = DiaryBase::Of(theirs);
    // My texts are moved out of the list rather than copied, and moved back
    // in place when the merge changes nothing.
    DiaryRecords mine;
    for (DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext)
        mine.push_back({node->m_nDay, node->m_nMonth, node->m_nYear, std::move(node->m_strText)});
    bool changed = false;
    const MergeSummary summary =
        Merge(mine, std::move(theirs), base, next ? &theirsHashes : nullptr, changed);
    if (next)
        *next = std::move(theirsHashes);
    if (!changed) {
        // Every record of mine was kept, in the list's order.
        auto r = mine.begin();
        for (DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext)
            node->m_strText = std::move((r++)->text);
        return summary;
    }
    // Stored in key order, every record is appended without a walk.
    diary.ClearEntries();
    for (DiaryRecord& r : mine)
        diary.SetEntry(r.day, r.month, r.year, std::move(r.text));
    diary.m_bModified = TRUE;
    return summary;
}

std::string DescribeMerge(const MergeSummary& summary) {
    std::string text = "Merged The Other Copy: " + std::to_string(summary.daysTaken) +
                       " Days Taken From It, " + std::to_string(summary.daysJoined) +
                       " Days Changed On Both Kept Both Texts.";
    if (!summary.theirAlarmNotTaken.IsEmpty()) {
        const AlarmRecord alarm = ParseAlarmRecord(summary.theirAlarmNotTaken);
        char clock[16];
        std::snprintf(clock, sizeof clock, " %02d:%02d", alarm.hour, alarm.minute);
        text += " Their Alarm For " + LongDate(alarm.day, alarm.month, alarm.year) + clock +
                " Was Not Taken.";
    }
    return text;
}
