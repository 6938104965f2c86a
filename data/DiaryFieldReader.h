// The reader's field routines one by one, for the damage check, which
// reads the file field by field as the loader does, and for tests of a field.
#pragma once

#include "base/CodePage.h"
#include "data/DiaryData.h"
#include "data/DiaryStream.h"

class DiaryFieldReader {
public:
    static int Number(DiaryStream& stream) { return CDiaryData::ReadNumber(stream); }
    static CString Text(DiaryStream& stream, const CodePage& codePage) {
        return CDiaryData::ReadText(stream, codePage);
    }
    static int Char(DiaryStream& stream) { return CDiaryData::ReadChar(stream); }
};
