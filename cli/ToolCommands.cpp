#include "cli/ToolCommands.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/Console.h"
#include "cli/LetterCase.h"
#include "cli/Password.h"
#include "cli/ToolFiles.h"
#include "cli/ToolProtected.h"
#include "cli/ToolTimeZones.h"
#include "data/copies/DiaryMerge.h"
#include "data/copies/RecoveryCopy.h"
#include "data/diary/DiaryCheck.h"
#include "data/diary/DiaryData.h"
#include "data/exchange/DiaryContent.h"
#include "data/exchange/DiaryExport.h"
#include "data/exchange/DiaryImport.h"
#include "data/exchange/ImportMerge.h"
#include "data/exchange/ImportSource.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/RecoveryKeyText.h"
#include "data/reading/Tags.h"

namespace {

void Say(const std::string& message) {
    WriteText(stderr, "tmb: " + message + "\n");
}

// The file's bytes; false, after saying why, when it cannot be read.
bool ReadOrSay(const std::string& path, std::string& bytes) {
    std::string error;
    if (ReadFileBytes(path, bytes, error))
        return true;
    Say(error);
    return false;
}

// The list's owner while a command runs, holding the diary's records.
class Diary : public CDiaryData {
public:
    Diary() { ResetEntries(); }

    std::string Bytes(const CodePage& codePage) const {
        std::string bytes;
        WriteDiary(bytes, codePage);
        return bytes;
    }

    void Take(const std::vector<DiaryRecord>& records) {
        ClearEntries();
        // As the reader stores them: a later key replaces an earlier one.
        for (const DiaryRecord& record : records)
            SetEntry(record.day, record.month, record.year, record.text);
    }
};

// What the tool was handed: a diary file, or a recovery copy whose
// diary's bytes follow its header.
struct Origin {
    RecoveryRead kind = RecoveryRead::kNotACopy;
    RecoveryHeader header;
    size_t diaryStart = 0; // where the diary's bytes begin in the file
    std::string problem;   // why a copy's header is damaged
};

// "a recovery copy of "C:\My Diary.tmb" made 2026-12-13 14:05:09 UTC".
std::string DescribeCopy(const Origin& origin) {
    const std::string diary =
        origin.header.path.empty() ? "an unnamed diary" : "\"" + origin.header.path + "\"";
    return "a recovery copy of " + diary + " made " + FormatUtcFileTime(origin.header.copyTime) +
           (origin.header.hashed ? "" : " (an older copy whose header has no hash to check)");
}

std::string DamagedHeader(const std::string& file, const Origin& origin) {
    return file + ": a recovery copy with a damaged header: " + origin.problem;
}

// What a command needs of the file it reads.
enum class Reading {
    kContent,       // the diary's records
    kHeaderWillDo,  // check: without a password, a protected diary's header alone
    kProtectedOnly, // decrypt: a plain diary is refused
};

// What the tool read from the file.
struct Loaded {
    Origin origin;
    bool isProtected = false;
    bool headerOnly = false;     // protected, and no password was given
    protect::KdfLimits limits{}; // a protected diary's key derivation's
    Secret password;             // a protected diary's, when it was given
    // A protected diary's key, which its repaired or merged copy is written
    // under, so that its password and recovery key keep opening it.
    std::unique_ptr<protect::DiaryKey> key;
    std::string plain;        // the diary's bytes, decrypted, up to any damage
    std::string streamDamage; // where the encrypted stream fails, if it does
    DiaryCheck check;         // of the plain bytes

    bool Sound() const { return streamDamage.empty() && check.sound; }
};

// The file, and what it is when more than a diary file.
std::string Named(const std::string& file, const Loaded& loaded) {
    std::string named = file;
    if (loaded.origin.kind == RecoveryRead::kCopy)
        named += ": " + DescribeCopy(loaded.origin);
    if (loaded.isProtected)
        named += ": protected by a password";
    return named;
}

// Offsets name bytes of the file the user gave, header included; in a
// protected diary's readable stream, of the diary it decrypts to.
std::string DescribeDamageIn(const Loaded& loaded) {
    const std::string copyNote =
        loaded.origin.kind == RecoveryRead::kCopy
            ? " (counted from the copy's first byte; its diary begins at byte " +
                  std::to_string(loaded.origin.diaryStart) + ")"
            : "";
    if (!loaded.streamDamage.empty())
        return loaded.streamDamage + copyNote;
    if (loaded.isProtected)
        return DescribeDamage(loaded.check) + " (counted in the decrypted diary)";
    return DescribeDamage(loaded.check) + copyNote;
}

std::string NoPassword(const std::string& what) {
    return what + ": give the password with --password-file FILE (its first line), or type it "
                  "on a terminal";
}

// A copy's stream opens with the base of the window's next merge, which no
// command uses: past it, with its length in skipped. False, with the reason,
// when it is damaged.
bool SkipCopyBase(const Origin& origin, std::string& stream, size_t& skipped,
                  std::string& problem) {
    skipped = 0;
    if (origin.kind != RecoveryRead::kCopy || !origin.header.withBase)
        return true;
    StringSource source(stream);
    DiaryBase base;
    if (!ReadRecoveryBase(source, base, problem))
        return false;
    skipped = RecoveryBaseSize(base);
    stream.erase(0, skipped);
    return true;
}

// The stream of a protected diary whose key is open, into loaded; a damaged
// base of a copy gives kExitContent with the message in refused.
int Decrypt(const std::string& file, const std::string& bytes, const CodePage& codePage,
            Loaded& loaded, std::string& refused) {
    // A copy's stream is bound to its header: a header put before another
    // copy's stream fails its first chunk.
    const std::string bound = loaded.origin.kind == RecoveryRead::kCopy
                                  ? RecoveryAdditionalData(loaded.origin.header)
                                  : "";
    DecryptedDiary decrypted = DecryptDiary(bytes, *loaded.key, loaded.origin.diaryStart, bound);
    loaded.plain = std::move(decrypted.plain);
    loaded.streamDamage = std::move(decrypted.damage);
    size_t skipped = 0;
    if (!SkipCopyBase(loaded.origin, loaded.plain, skipped, loaded.origin.problem)) {
        // A stream cut inside the base holds no record; its damage says where.
        if (loaded.streamDamage.empty()) {
            refused = DamagedHeader(file, loaded.origin);
            return kExitContent;
        }
        loaded.plain.clear();
    }
    loaded.check = CheckDiaryFile(loaded.plain, codePage);
    return kExitOk;
}

// Load's way in with the recovery key from keyFile instead of the password.
int OpenWithRecoveryKey(const std::string& file, const std::string& keyFile,
                        const std::string& bytes, Loaded& loaded, std::string& refused,
                        const CodePage& codePage) {
    SecureBuffer recovery;
    std::string error;
    if (!GetRecoveryKey(keyFile, recovery, error)) {
        Say(error);
        return error.rfind(keyFile + ": cannot", 0) == 0 ? kExitFile : kExitPassword;
    }
    std::unique_ptr<protect::DiaryKey> key;
    switch (protect::DiaryKey::OpenWithRecoveryKey(bytes, recovery, key)) {
    case protect::OpenResult::Opened:
        break;
    case protect::OpenResult::WrongPassword:
        Say(file + ": wrong recovery key");
        return kExitPassword;
    case protect::OpenResult::NoMemory:
        Say(file + ": not enough memory for the recovery key");
        return kExitFile;
    case protect::OpenResult::DamagedHeader:
    case protect::OpenResult::LimitsRefused:
        refused = Named(file, loaded) + ", with a damaged header";
        return kExitContent;
    }
    loaded.key = std::move(key);
    return Decrypt(file, bytes, codePage, loaded, refused);
}

// Reads the file into loaded: a recovery copy past its header, a protected
// diary with its password, each through the diary's reader: every complete
// record before any damage, and where that damage is. A damaged header (of
// a copy or of a protected diary), or a file the command does not take,
// gives kExitContent with the message in refused; every other failure is
// said here.
int Load(const std::string& file, const KeyFiles& keyFiles, Reading reading,
         const CodePage& codePage, Loaded& loaded, std::string& refused) {
    std::string bytes;
    if (!ReadOrSay(file, bytes))
        return kExitFile;
    Origin& origin = loaded.origin;
    StringSource source(bytes);
    origin.kind = ReadRecoveryHeader(source, origin.header, origin.problem);
    if (origin.kind == RecoveryRead::kDamaged) {
        refused = DamagedHeader(file, origin);
        return kExitContent;
    }
    if (origin.kind == RecoveryRead::kCopy) {
        origin.diaryStart = RecoveryHeaderSize(origin.header);
        bytes.erase(0, origin.diaryStart);
    }
    if (!protect::IsProtected(bytes)) {
        if (reading == Reading::kProtectedOnly) {
            refused = file + ": not protected by a password; there is nothing to decrypt";
            return kExitContent;
        }
        size_t skipped = 0;
        if (!SkipCopyBase(origin, bytes, skipped, origin.problem)) {
            refused = DamagedHeader(file, origin);
            return kExitContent;
        }
        origin.diaryStart += skipped;
        loaded.plain = std::move(bytes);
        loaded.check = CheckDiaryFile(loaded.plain, codePage);
        loaded.check.offset += origin.diaryStart;
        return kExitOk;
    }
    loaded.isProtected = true;
    const ProtectedHeaderCheck header = CheckProtectedHeader(bytes);
    if (!header.sound) {
        refused = Named(file, loaded) + ", with a damaged header: " + header.problem;
        return kExitContent;
    }
    loaded.limits = header.limits;

    // Enter alone on the terminal is no password: a diary never has the
    // empty one.
    const bool headerWillDo = reading == Reading::kHeaderWillDo;
    std::string error;
    if (!keyFiles.recoveryKey.empty())
        return OpenWithRecoveryKey(file, keyFiles.recoveryKey, bytes, loaded, refused, codePage);
    const PasswordGot got = GetPassword(
        keyFiles.password,
        "Password for " + file + (headerWillDo ? " (Enter alone checks its header only): " : ": "),
        loaded.password, error);
    if (got == PasswordGot::kFailed) {
        Say(error);
        return kExitFile;
    }
    if (headerWillDo &&
        (got == PasswordGot::kNone || (keyFiles.password.empty() && loaded.password.empty()))) {
        loaded.headerOnly = true;
        return kExitOk;
    }
    if (got == PasswordGot::kNone) {
        Say(NoPassword(file + " is protected by a password"));
        return kExitUsage;
    }
    std::unique_ptr<protect::DiaryKey> key;
    const protect::OpenResult opened = protect::DiaryKey::Open(bytes, View(loaded.password), key);
    if (opened == protect::OpenResult::WrongPassword) {
        Say(file + ": wrong password");
        return kExitPassword;
    }
    if (opened == protect::OpenResult::DamagedHeader) {
        refused = Named(file, loaded) + ", with a damaged header";
        return kExitContent;
    }
    if (opened != protect::OpenResult::Opened) { // NoMemory; the limits were checked above
        Say(file + ": cannot derive the key from the password: not enough memory");
        return kExitFile;
    }
    loaded.key = std::move(key);
    return Decrypt(file, bytes, codePage, loaded, refused);
}

// The same for a command that needs the whole diary: a damaged one is refused.
int LoadSound(const std::string& file, const KeyFiles& keyFiles, Reading reading,
              const CodePage& codePage, Loaded& loaded) {
    std::string refused;
    if (const int code = Load(file, keyFiles, reading, codePage, loaded, refused)) {
        if (code == kExitContent)
            Say(refused);
        return code;
    }
    if (!loaded.Sound()) {
        Say(file + ": damaged at " + DescribeDamageIn(loaded) +
            "; \"tmb repair\" rescues the records before it");
        return kExitContent;
    }
    return kExitOk;
}

// A new password for out: from the file, or typed twice on the terminal.
int NewPassword(const std::string& out, const std::string& passwordFile, Secret& password) {
    std::string error;
    const PasswordGot got =
        GetPassword(passwordFile, "New password for " + out + ": ", password, error);
    if (got == PasswordGot::kFailed) {
        Say(error);
        return kExitFile;
    }
    if (got == PasswordGot::kNone) {
        Say(NoPassword("a new password is needed"));
        return kExitUsage;
    }
    if (password.empty()) {
        Say("an empty password protects nothing; nothing was written");
        return kExitPassword;
    }
    if (!passwordFile.empty())
        return kExitOk;
    Secret again;
    if (GetPassword("", "The same password again: ", again, error) != PasswordGot::kGot) {
        Say(error);
        return kExitFile;
    }
    if (again != password) {
        Say("the two passwords differ; nothing was written");
        return kExitPassword;
    }
    return kExitOk;
}

// The bytes under a diary's key, or false after saying why not.
bool Protect(const std::string& plain, const protect::DiaryKey& key, std::string& out) {
    if (ProtectBytes(plain, key, out))
        return true;
    Say("cannot write the protected bytes: not enough memory");
    return false;
}

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Writes the diary to the new file out, protected by the password of the
// diary it came from when that one was; false after saying why not.
bool WriteDiaryLike(const std::string& out, const Diary& diary, const Loaded& from,
                    const CodePage& codePage) {
    std::string bytes = diary.Bytes(codePage);
    if (from.isProtected) {
        // Nothing of a protected diary is written in plain.
        std::string protectedBytes;
        if (!Protect(bytes, *from.key, protectedBytes))
            return false;
        bytes.swap(protectedBytes);
    }
    std::string error;
    if (!WriteNewFile(out, bytes, error)) {
        Say(error);
        return false;
    }
    return true;
}

// The recovery key in plain to the new file keyOut, the owner's alone:
// the user asked for this file. False after saying why not.
bool WriteRecoveryKeyFile(const std::string& keyOut, const SecureBuffer& recovery) {
    const SecureBuffer text = protect::RecoveryKeyText(recovery);
    // Room for the line end first, so that no grown copy is left unwiped.
    std::string line;
    line.reserve(protect::kRecoveryTextSize + 1);
    if (text.Valid())
        line.assign(reinterpret_cast<const char*>(text.Data()));
    line += '\n';
    std::string error;
    const bool written = text.Valid() && WriteNewFile(keyOut, line, error, Readers::kOwnerOnly);
    sodium_memzero(&line[0], line.size());
    if (!written)
        Say(text.Valid() ? error : "not enough memory for the recovery key");
    return written;
}

// A protected diary under a new password, and a new recovery key when
// keyOut names its file: a new data key, so that the old password and the
// old file open nothing of OUT; the recovery key is kept unless replaced.
int ProtectAnew(const std::string& file, const std::string& out, const KeyFiles& keyFiles,
                const Loaded& loaded) {
    const std::string& keyOut = keyFiles.newRecoveryKey;
    std::string error;
    // A recovery key of an earlier layout opens only the data key it was
    // made for: never dropped unsaid.
    if (keyOut.empty() && !loaded.key->KeepsRecoveryKey()) {
        Say(file + ": its recovery key, made by an earlier version, cannot follow a new "
                   "password: open it with --recovery-key-file instead, or give "
                   "--new-recovery-key-file NEW for a new recovery key");
        return kExitUsage;
    }
    if (!keyOut.empty() && !MayCreate(keyOut, error)) {
        Say(error);
        return kExitFile;
    }
    Secret password;
    if (const int code = NewPassword(out, keyFiles.newPassword, password))
        return code;
    SecureBuffer recovery;
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Reseal(
        loaded.key.get(), std::string_view(View(password)), keyOut.empty() ? nullptr : &recovery);
    if (!key) {
        Say("cannot derive a key from the password: not enough memory");
        return kExitFile;
    }
    std::string bytes;
    if (!Protect(loaded.plain, *key, bytes))
        return kExitFile;
    if (!keyOut.empty() && !WriteRecoveryKeyFile(keyOut, recovery))
        return kExitFile;
    if (!WriteNewFile(out, bytes, error)) {
        Say(error);
        return kExitFile;
    }
    const bool hasRecoveryKey = protect::CheckHeader(bytes).recovery;
    Say("wrote " + out + ", protected by the new password" +
        (!keyOut.empty()  ? "; its new recovery key is in " + keyOut
         : hasRecoveryKey ? "; the recovery key of " + file + " opens it too"
                          : ""));
    return kExitOk;
}

} // namespace

int CheckCommand(const std::string& file, const KeyFiles& keyFiles, const CodePage& codePage) {
    Loaded loaded;
    std::string refused;
    if (const int code = Load(file, keyFiles, Reading::kHeaderWillDo, codePage, loaded, refused)) {
        if (code != kExitContent)
            return code;
        WriteText(stdout, refused + "\n");
        return kExitFound;
    }
    const std::string named = Named(file, loaded);
    if (loaded.headerOnly) {
        WriteText(stdout, named + ": header sound; its entries are checked with the password "
                                  "(--password-file FILE, or typed on a terminal)\n");
        return kExitOk;
    }
    if (!loaded.Sound()) {
        WriteText(stdout, named + ": damaged at " + DescribeDamageIn(loaded) + "\n");
        return kExitFound;
    }
    Diary diary;
    diary.Take(loaded.check.records);
    size_t entries = 0;
    for (const DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext)
        ++entries;
    const bool todo = !diary.GetTodo().IsEmpty();
    const bool alarm = !diary.GetAlarmRecord().IsEmpty();
    WriteText(stdout, named + ": sound: " + Plural(entries, "entry", "entries") + ", " +
                          (todo ? "a to-do list" : "no to-do list") + ", " +
                          (alarm ? "an alarm" : "no alarm") + "\n");
    return kExitOk;
}

int RepairCommand(const std::string& file, const std::string& out, const KeyFiles& keyFiles,
                  const CodePage& codePage) {
    // Refused before the password is asked for.
    std::string error;
    if (!MayCreate(out, error)) {
        Say(error);
        return kExitFile;
    }
    Loaded loaded;
    std::string refused;
    if (const int code = Load(file, keyFiles, Reading::kContent, codePage, loaded, refused)) {
        if (code == kExitContent)
            Say(refused);
        return code;
    }
    Diary diary;
    diary.Take(loaded.check.records);
    if (!WriteDiaryLike(out, diary, loaded, codePage))
        return kExitFile;
    const std::string kept = Plural(loaded.check.records.size(), "record", "records");
    const std::string where = out + (loaded.isProtected ? ", protected by the same password" : "");
    if (loaded.Sound())
        Say(file + " is sound: all " + kept + " kept in " + where);
    else
        Say("kept the " + kept + " before the damage in " + where + "; the rest of " + file +
            " is lost (" + DescribeDamageIn(loaded) + ")");
    return kExitOk;
}

int ExportCommand(const std::string& file, const std::string& formatName, const std::string& out,
                  const KeyFiles& keyFiles, const CodePage& codePage) {
    ExportFormat format;
    if (!ParseExportFormat(formatName, format)) {
        Say("unknown format \"" + formatName + "\": use html, md, txt or json");
        return kExitUsage;
    }
    std::string error;
    if (!out.empty() && !MayWriteOver(file, out, error)) {
        Say(error);
        return kExitFile;
    }
    Loaded loaded;
    if (const int code = LoadSound(file, keyFiles, Reading::kContent, codePage, loaded))
        return code;
    Diary diary;
    diary.Take(loaded.check.records);
    DiaryContent content;
    ContentFromList(diary, content);
    const std::string bytes = ExportDiary(content, format, DiaryTitle(file));
    if (out.empty()) {
        if (WriteStandardOutput(bytes))
            return kExitOk;
        Say("cannot write to standard output");
        return kExitFile;
    }
    // A protected diary in plain is for its owner's eyes alone.
    const Readers readers = loaded.isProtected ? Readers::kOwnerOnly : Readers::kUsual;
    if (!ReplaceFileBytes(out, bytes, error, readers)) {
        Say(error);
        return kExitFile;
    }
    return kExitOk;
}

int ImportCommand(const std::string& file, const std::string& out, const std::string& into,
                  bool dryRun, const KeyFiles& keyFiles, const CodePage& codePage) {
    std::string error;
    // An existing OUT is refused, so OUT is never FILE nor the diary imported into.
    if (!dryRun && !MayCreate(out, error)) {
        Say(error);
        return kExitFile;
    }
    Diary diary;
    Loaded loaded;
    if (!into.empty()) {
        if (const int code = LoadSound(into, keyFiles, Reading::kContent, codePage, loaded))
            return code;
        diary.Take(loaded.check.records);
    }
    const std::unique_ptr<TimeZones> zones = SystemTimeZones();
    ImportedDays days;
    if (!ReadImport(file, *zones, days, error)) {
        Say(file + ": " + error);
        return kExitContent;
    }
    ImportPlan plan;
    PlanImport(diary, days, plan);
    Say(std::string(dryRun ? "would import " : "importing ") + Plural(plan.Days(), "day", "days") +
        " from " + days.format + ": " + std::to_string(plan.newDays) + " new, " +
        std::to_string(plan.addedDays) + " added to existing entries, " +
        std::to_string(plan.alreadyThere) + " already there");
    for (const std::string& refused : plan.refused)
        Say(file + ": " + refused);
    if (dryRun)
        return kExitOk;
    ApplyImport(diary, plan);
    if (!WriteDiaryLike(out, diary, loaded, codePage))
        return kExitFile;
    Say("wrote " + Plural(plan.newDays + plan.addedDays, "entry", "entries") +
        (into.empty() ? "" : " into a copy of " + into) + " to " + out +
        (loaded.isProtected ? ", protected by the same password" : ""));
    return kExitOk;
}

int SearchCommand(const std::string& file, const std::string& words, const KeyFiles& keyFiles,
                  const CodePage& codePage) {
    Loaded loaded;
    if (const int code = LoadSound(file, keyFiles, Reading::kContent, codePage, loaded))
        return code;
    Diary diary;
    diary.Take(loaded.check.records);
    bool found = false;
    // Find's rule: a single #tag is found only whole.
    for (const FoundEntry& entry : reading::FindWords(diary, words, ToolCaseFold())) {
        if (entry.IsTodo())
            continue;
        // The whole line that holds the match, as the diary stores it.
        const CString stored = diary.GetEntry(entry.day, entry.month, entry.year);
        const std::string& text = stored.Str();
        const size_t at = entry.match.begin;
        const size_t begin = text.find_last_of("\r\n", at);
        const size_t first = begin == std::string::npos ? 0 : begin + 1;
        const size_t last = std::min(text.find_first_of("\r\n", at), text.size());
        WriteStandardOutput(FormatDateKey(entry.day, entry.month, entry.year) + ": " +
                            text.substr(first, last - first) + "\n");
        found = true;
    }
    return found ? kExitOk : kExitFound;
}

int EncryptCommand(const std::string& file, const std::string& out, const KeyFiles& keyFiles,
                   const CodePage& codePage) {
    std::string error;
    if (!MayCreate(out, error)) {
        Say(error);
        return kExitFile;
    }
    Loaded loaded;
    if (const int code = LoadSound(file, keyFiles, Reading::kContent, codePage, loaded))
        return code;
    if (loaded.isProtected)
        return ProtectAnew(file, out, keyFiles, loaded);
    // A plain diary has no password yet: the new one may be named either way.
    const std::string& passwordFile =
        keyFiles.newPassword.empty() ? keyFiles.password : keyFiles.newPassword;
    const std::string& keyOut =
        keyFiles.newRecoveryKey.empty() ? keyFiles.recoveryKey : keyFiles.newRecoveryKey;
    if (!keyOut.empty() && !MayCreate(keyOut, error)) {
        Say(error);
        return kExitFile;
    }
    Secret password;
    if (const int code = NewPassword(out, passwordFile, password))
        return code;
    // The diary's bytes as they are, so that decrypt gives them back.
    std::string bytes;
    SecureBuffer recovery;
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create(
        View(password), protect::kDefaultLimits, keyOut.empty() ? nullptr : &recovery);
    if (!key) {
        Say("cannot derive a key from the password: not enough memory");
        return kExitFile;
    }
    if (!Protect(loaded.plain, *key, bytes))
        return kExitFile;
    if (!keyOut.empty() && !WriteRecoveryKeyFile(keyOut, recovery))
        return kExitFile;
    if (!WriteNewFile(out, bytes, error)) {
        Say(error);
        return kExitFile;
    }
    Say("wrote " + out + ", protected by the password" +
        (keyOut.empty() ? "" : "; its recovery key is in " + keyOut));
    return kExitOk;
}

int DecryptCommand(const std::string& file, const std::string& out, const KeyFiles& keyFiles,
                   const CodePage& codePage) {
    std::string error;
    if (!MayCreate(out, error)) {
        Say(error);
        return kExitFile;
    }
    Loaded loaded;
    if (const int code = LoadSound(file, keyFiles, Reading::kProtectedOnly, codePage, loaded))
        return code;
    if (!WriteNewFile(out, loaded.plain, error, Readers::kOwnerOnly)) {
        Say(error);
        return kExitFile;
    }
    Say("wrote " + out + " without a password: whoever can read it reads the diary");
    return kExitOk;
}

int MergeCommand(const std::string& mine, const std::string& theirs, const std::string& base,
                 const std::string& out, bool plain, const KeyFiles& keyFiles,
                 const CodePage& codePage) {
    // An existing OUT is refused, so neither input is ever written.
    std::string error;
    if (!MayCreate(out, error)) {
        Say(error);
        return kExitFile;
    }
    // In key order, one record per key, as the window would hold them.
    Diary diary;
    const auto read = [&](const std::string& file, Loaded& loaded, DiaryRecords& records) {
        const int code = LoadSound(file, keyFiles, Reading::kContent, codePage, loaded);
        if (code == kExitOk) {
            diary.Take(loaded.check.records);
            records = RecordsOf(diary);
        }
        return code;
    };
    Loaded mineLoaded;
    DiaryRecords merged;
    if (const int code = read(mine, mineLoaded, merged))
        return code;
    Loaded theirsLoaded;
    DiaryRecords theirsRecords;
    if (const int code = read(theirs, theirsLoaded, theirsRecords))
        return code;
    std::optional<DiaryBase> baseHashes;
    if (!base.empty()) {
        Loaded baseLoaded;
        DiaryRecords baseRecords;
        if (const int code = read(base, baseLoaded, baseRecords))
            return code;
        baseHashes = DiaryBase::Of(baseRecords);
    }
    const MergeSummary summary =
        MergeRecords(merged, std::move(theirsRecords), baseHashes ? &*baseHashes : nullptr);
    diary.Take(merged);
    // The days of a protected copy stay protected: under MINE's key when
    // it has one, else under THEIRS's; in plain only when asked, and then
    // for the owner's eyes alone.
    const Loaded* const keyFrom = mineLoaded.isProtected     ? &mineLoaded
                                  : theirsLoaded.isProtected ? &theirsLoaded
                                                             : nullptr;
    if (plain && keyFrom) {
        if (!WriteNewFile(out, diary.Bytes(codePage), error, Readers::kOwnerOnly)) {
            Say(error);
            return kExitFile;
        }
        Say(DescribeMerge(summary));
        Say("wrote " + out + " without a password: whoever can read it reads the diary");
        return kExitOk;
    }
    if (!WriteDiaryLike(out, diary, keyFrom ? *keyFrom : mineLoaded, codePage))
        return kExitFile;
    Say(DescribeMerge(summary));
    Say("wrote " + out +
        (keyFrom ? ", protected by the password of " + (keyFrom == &mineLoaded ? mine : theirs)
                 : ""));
    return kExitOk;
}

int ReadSoundDiary(const std::string& file, const KeyFiles& keyFiles, const CodePage& codePage,
                   CDiaryData& diary) {
    Loaded loaded;
    if (const int code = LoadSound(file, keyFiles, Reading::kContent, codePage, loaded))
        return code;
    diary.ResetEntries();
    for (const DiaryRecord& record : loaded.check.records)
        diary.SetEntry(record.day, record.month, record.year, record.text);
    return kExitOk;
}
