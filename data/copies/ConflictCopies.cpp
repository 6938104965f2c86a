/*
 * Tells from a file's name alone whether it is a sync service's copy of a diary, and builds the
 * name a merged copy is put aside under. ConflictCopyFormOf folds both names, takes the diary's
 * stem and extension off the candidate and judges what is left between them. Marked names are
 * settled first; what follows a plain hyphen must then pass as a machine's name and hold no
 * own-copy word or date. No state is kept and no file is opened. IsSetAside reads back the endings
 * SetAsideName writes, so the two must change together.
 */
#include "data/copies/ConflictCopies.h"

#include <vector>

#include "base/Utf8.h"

namespace {

std::u32string Folded(std::string_view text, CaseFold fold) {
    std::u32string folded;
    // The loop has no step of its own: Next moves i past each character it decodes.
    for (size_t i = 0; i < text.size();)
        folded += fold(utf8::Next(text, i));
    return folded;
}

char32_t Unchanged(char32_t c) {
    return c;
}

char32_t AsciiUpper(char32_t c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

bool StartsWith(const std::u32string& text, const std::u32string& start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::u32string& text, const std::u32string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Widens byte by byte, so it is only for plain ASCII literals. Those compared with folded names
// must be in lower case.
std::u32string Ascii(const char* text) {
    return std::u32string(text, text + std::char_traits<char>::length(text));
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool IsCapital(char32_t c) {
    return c >= 'A' && c <= 'Z';
}

// Needs the name as written, since folded letters would fail the test for capitals. LAPTOP-7
// passes; Laptop fails on its small letters, and 2025-03 for want of a letter.
bool LooksLikeComputerName(const std::u32string& name) {
    if (name.empty() || name.size() > 15)
        return false;
    bool letter = false;
    for (const char32_t c : name) {
        if (IsCapital(c))
            letter = true;
        else if (!IsDigit(c) && c != '-')
            return false;
    }
    return letter;
}

// "<copy>.merged" or "<copy>.merged-N", folded: what SetAsideName gives.
bool IsSetAside(const std::u32string& name) {
    const std::u32string mark = Ascii(".merged");
    size_t end = name.size();
    while (end > 0 && IsDigit(name[end - 1]))
        --end;
    // Digits at the end count only after a hyphen: "x.merged-2" is cut back to "x.merged", while
    // "x.merged2" is refused.
    if (end < name.size()) {
        if (end == 0 || name[end - 1] != '-')
            return false;
        --end;
    }
    return end >= mark.size() && name.compare(end - mark.size(), mark.size(), mark) == 0;
}

// Words people give copies of their own; a part of the name that is one of
// them, digits before or after aside (OLD2, BACKUP-1), makes it theirs.
const char* const kOwnCopyWords[] = {
    "BACKUP",  "BACKUPS",  "BAK",      "BKP",     "OLD",      "OLDER", "COPY",
    "COPIES",  "ARCHIVE",  "ARCHIVED", "SAVE",    "SAVED",    "ORIG",  "ORIGINAL",
    "PREV",    "PREVIOUS", "LAST",     "NEW",     "TEMP",     "TMP",   "TEST",
    "FINAL",   "SPARE",    "SAFE",     "KEEP",    "DRAFT",    "V",     "VER",
    "VERSION", "REV",      "RESTORED", "RESCUED", "REPAIRED", "FIXED", "EXPORT",
    "IMPORT",  "MERGED",   "MINE",     "THEIRS",  "BEFORE",   "AFTER"};
// Words long enough that a name holding one anywhere (MYBACKUP) is no
// machine's by chance.
const char* const kOwnCopyStems[] = {"BACKUP",  "ARCHIVE",  "ORIGINAL", "PREVIOUS",
                                     "VERSION", "RESTORED", "RESCUED",  "REPAIRED"};
// Parts that name a time of the year.
const char* const kDateWords[] = {"JAN",  "JANUARY", "FEB",    "FEBRUARY", "MAR",  "MARCH",
                                  "APR",  "APRIL",   "MAY",    "JUN",      "JUNE", "JUL",
                                  "JULY", "AUG",     "AUGUST", "SEP",      "SEPT", "SEPTEMBER",
                                  "OCT",  "OCTOBER", "NOV",    "NOVEMBER", "DEC",  "DECEMBER",
                                  "QTR",  "QUARTER", "YEAR",   "MONTH",    "WEEK"};

std::vector<std::u32string> Parts(const std::u32string& name) {
    // Starts with one empty part so that back() is valid from the first character. Doubled hyphens
    // leave an empty part: A--B gives A, nothing, B.
    std::vector<std::u32string> parts(1);
    for (const char32_t c : name) {
        if (c == '-')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Digits inside stay: 2OLD3 gives OLD, but OLD2B is unchanged. A part of digits alone gives an
// empty string, which HoldsDate uses to tell numbers.
std::u32string WithoutDigitsAround(const std::u32string& part) {
    size_t first = 0;
    size_t last = part.size();
    while (first < last && IsDigit(part[first]))
        ++first;
    while (last > first && IsDigit(part[last - 1]))
        --last;
    return part.substr(first, last - first);
}

template <size_t N> bool IsOneOf(const std::u32string& word, const char* const (&words)[N]) {
    for (const char* w : words) {
        if (word == Ascii(w))
            return true;
    }
    return false;
}

// The parts must be in capitals, as the lists are. A listed word must be the whole part once its
// outer digits are off, so GOLD does not count as OLD; only the stems are searched for inside a
// part.
bool HoldsOwnCopyWord(const std::vector<std::u32string>& parts) {
    for (const std::u32string& part : parts) {
        if (IsOneOf(WithoutDigitsAround(part), kOwnCopyWords))
            return true;
        for (const char* stem : kOwnCopyStems) {
            if (part.find(Ascii(stem)) != std::u32string::npos)
                return true;
        }
    }
    return false;
}

// A year (1900 to 2099), digits as long as a date's, numbers joined by
// hyphens (03-14), a month's name or a quarter (Q1, 2025Q1, Q1-2025).
bool HoldsDate(const std::u32string& name, const std::vector<std::u32string>& parts) {
    for (size_t i = 0; i < name.size();) {
        if (!IsDigit(name[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < name.size() && IsDigit(name[end]))
            ++end;
        const size_t length = end - i;
        // Each run of digits is judged whole: 2048 reads as a year and 000123 as a date, but
        // 12025, five digits long, as neither.
        if (length >= 6)
            return true;
        if (length == 4) {
            const std::u32string century = name.substr(i, 2);
            if (century == Ascii("19") || century == Ascii("20"))
                return true;
        }
        i = end;
    }
    size_t numbersInARow = 0;
    for (const std::u32string& part : parts) {
        // An empty part also trims to nothing, so it is ruled out first; it breaks the row, as any
        // word does.
        const bool number = !part.empty() && WithoutDigitsAround(part).empty();
        numbersInARow = number ? numbersInARow + 1 : 0;
        if (numbersInARow >= 2 || IsOneOf(WithoutDigitsAround(part), kDateWords))
            return true;
    }
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] != 'Q' || name[i + 1] < '1' || name[i + 1] > '4')
            continue;
        // A capital on either side makes the Q part of a word: IQ3 is no quarter, while 25Q1 is
        // one.
        const bool apartBefore = i == 0 || !IsCapital(name[i - 1]);
        const bool apartAfter = i + 2 == name.size() || !IsCapital(name[i + 2]);
        if (apartBefore && apartAfter)
            return true;
    }
    return false;
}

} // namespace

ConflictCopyForm ConflictCopyFormOf(std::string_view diaryName, std::string_view candidate,
                                    std::string_view computerName, CaseFold fold) {
    const size_t dot = diaryName.rfind('.');
    const std::u32string stem = Folded(diaryName.substr(0, dot), fold);
    // Without a dot the extension is empty, and substr must not be reached, as it throws for a
    // start past the end.
    const std::u32string ext =
        Folded(dot == std::string_view::npos ? "" : diaryName.substr(dot), fold);
    const std::u32string name = Folded(candidate, fold);
    // When the diary has no extension every name passes EndsWith, so only IsSetAside keeps
    // "diary.sync-conflict-1.merged" from being taken for a fresh copy.
    if (name == stem + ext || !EndsWith(name, ext) || IsSetAside(name))
        return ConflictCopyForm::kNone;
    // What stands between the stem and the extension.
    const auto middleAfter = [&](const std::u32string& text, const std::u32string& start) {
        // The lengths are unsigned, so callers first check that the text is longer than start and
        // extension together; otherwise the subtraction could wrap.
        return text.substr(start.size(), text.size() - start.size() - ext.size());
    };

    const std::u32string paren = stem + Ascii(" (");
    // The strict comparison also leaves the middle at least one character, which back() below
    // needs. A name like "diary (2).txt" gets in here, lacks the words, and ends as kNone at the
    // hyphen test.
    if (StartsWith(name, paren) && name.size() > paren.size() + ext.size()) {
        const std::u32string middle = middleAfter(name, paren);
        if (middle.back() == U')' && middle.find(Ascii("conflicted copy")) != std::u32string::npos)
            return ConflictCopyForm::kMarked;
    }
    const std::u32string sync = stem + Ascii(".sync-conflict-");
    if (StartsWith(name, sync) && name.size() > sync.size() + ext.size())
        return ConflictCopyForm::kMarked;
    const std::u32string dash = stem + Ascii("-");
    if (!StartsWith(name, dash) || name.size() <= dash.size() + ext.size())
        return ConflictCopyForm::kNone;
    // The form is judged on the name as written: folding keeps each
    // character's place.
    const std::u32string written = middleAfter(Folded(candidate, Unchanged), dash);
    // For diary.txt and Diary-Laptop7.txt this compares "laptop7" with the folded computer name. A
    // match excuses the name from the capitals test, but not from the word and date tests below.
    const bool thisComputer =
        !computerName.empty() && middleAfter(name, dash) == Folded(computerName, fold);
    if (!thisComputer && !LooksLikeComputerName(written))
        return ConflictCopyForm::kNone;
    // Even this computer's name, when it is such a word or date, is more
    // likely the user's copy: a copy not offered stays where it is.
    std::u32string upper = written;
    // This computer's name may be written in small letters, and the word lists, month names and Q
    // are matched in capitals: without this step "old-laptop" would slip past OLD.
    for (char32_t& c : upper)
        c = AsciiUpper(c);
    const std::vector<std::u32string> parts = Parts(upper);
    if (HoldsOwnCopyWord(parts) || HoldsDate(upper, parts))
        return ConflictCopyForm::kNone;
    return ConflictCopyForm::kComputerName;
}

// Any attempt below 2 gives the bare ending, so numbering starts at "-2". Nothing here looks
// whether the name is free: that is left to the caller, who raises attempt.
std::string SetAsideName(const std::string& copyPath, int attempt) {
    std::string name = copyPath + ".merged";
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name;
}
