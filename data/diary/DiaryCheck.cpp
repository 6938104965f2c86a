/*
 * Reads a diary file field by field and stops at the first damage, keeping the complete records
 * read so far. Checker lets the diary's reader move through the bytes, then judges each number by
 * the raw bytes the reader passed over, not by the value it returned. Damage fills in the one
 * result that Run returns, and DescribeDamage turns that result into a sentence.
 */
#include "data/diary/DiaryCheck.h"

#include <climits>
#include <cstdio>

#include "data/diary/DiaryReader.h"

namespace {

// The field as the file stores it, from its first byte to its separator.
std::string RawField(const std::string& bytes, const DiaryReader& reader, size_t start) {
    // The reader's offset is already past the separator, hence the minus one; if it has not moved,
    // the field is empty.
    const size_t end = reader.Offset() > start ? reader.Offset() - 1 : start;
    return bytes.substr(start, end - start);
}

// "%d" as the program writes it: an optional minus and digits, in range.
bool IsNumber(const std::string& field, long minimum, long maximum, long& value) {
    size_t i = field.size() > 0 && field[0] == '-' ? 1 : 0;
    // An empty field and a lone minus fail here. Ten digits are enough for INT_MAX, 2147483647,
    // and keep the sum well inside long long.
    if (i == field.size() || field.size() - i > 10)
        return false;
    long long number = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        number = number * 10 + (field[i] - '0');
    }
    if (field[0] == '-')
        number = -number;
    // The range is tested on the wide number, so value is meaningful only when the result is true.
    value = static_cast<long>(number);
    return number >= minimum && number <= maximum;
}

// Quotes at most 20 bytes of the field for the message; a byte outside printable ASCII appears as
// hex, a line feed as \x0A.
std::string Shown(const std::string& field) {
    std::string shown = "\"";
    for (const char c : field.substr(0, 20)) {
        if (c >= 0x20 && c < 0x7F) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            shown += hex;
        }
    }
    return shown + (field.size() > 20 ? "...\"" : "\"");
}

class Checker {
public:
    Checker(const std::string& bytes, const CodePage& codePage)
        : m_bytes(bytes), m_source(bytes), m_stream(m_source), m_reader(m_stream, codePage) {}

    DiaryCheck Run() {
        long count = 0;
        if (!Number(0, "the record count (a number)", 0, INT_MAX, count))
            return m_check;
        m_check.count = static_cast<int>(count);
        for (int i = 1; i <= m_check.count; ++i) {
            long day = 0, month = 0, year = 0;
            // The || stops at the first bad field, so a later one can't overwrite the damage
            // already noted.
            if (!Number(i, "the day (a number)", SHRT_MIN, SHRT_MAX, day) ||
                !Number(i, "the month (a number)", SHRT_MIN, SHRT_MAX, month) ||
                !Number(i, "the year (a number)", SHRT_MIN, SHRT_MAX, year))
                return m_check;
            const size_t start = m_reader.Offset();
            CString text = m_reader.Text();
            if (m_reader.Stopped())
                return Damage(i, start, "the text and its separator", "the end of the file");
            // A record is added only once its key and text are complete, so a partial one never
            // reaches the result.
            m_check.records.push_back({static_cast<short>(day), static_cast<short>(month),
                                       static_cast<short>(year), std::move(text)});
        }
        if (m_reader.HasMoreBytes())
            Damage(m_check.count + 1, m_reader.Offset(),
                   "the end of the file after the last record", "more bytes");
        return m_check;
    }

private:
    bool Number(int record, const char* what, long minimum, long maximum, long& value) {
        const size_t start = m_reader.Offset();
        m_reader.Number();
        // The end of the file is tested first, since a field cut off there has no separator for
        // RawField to leave out.
        if (m_reader.Stopped()) {
            Damage(record, start, what, "the end of the file");
            return false;
        }
        const std::string field = RawField(m_bytes, m_reader, start);
        if (IsNumber(field, minimum, maximum, value))
            return true;
        Damage(record, start, what, Shown(field));
        return false;
    }

    DiaryCheck& Damage(int record, size_t offset, const char* expected, std::string found) {
        m_check.sound = false;
        m_check.record = record;
        // An end of the file is met where the bytes run out (or at a Ctrl-Z).
        m_check.offset = m_reader.Stopped() ? m_reader.Offset() : offset;
        m_check.expected = expected;
        m_check.found = std::move(found);
        return m_check;
    }

    // The order of these members matters: they are initialised as declared, and source, stream and
    // reader each build on the one before. The bytes are held by reference and must outlive the
    // Checker.
    const std::string& m_bytes;
    StringSource m_source;
    DiaryStream m_stream;
    DiaryReader m_reader;
    DiaryCheck m_check;
};

} // namespace

DiaryCheck CheckDiaryFile(const std::string& fileBytes, const CodePage& codePage) {
    return Checker(fileBytes, codePage).Run();
}

std::string DescribeDamage(const DiaryCheck& check) {
    char where[96];
    if (check.record == 0)
        std::snprintf(where, sizeof where, "byte %zu, the record count", check.offset);
    else if (check.record > check.count)
        std::snprintf(where, sizeof where, "byte %zu, after the last of %d records", check.offset,
                      check.count);
    else
        std::snprintf(where, sizeof where, "byte %zu, record %d of %d", check.offset, check.record,
                      check.count);
    return std::string(where) + ": expected " + check.expected + ", found " + check.found;
}
