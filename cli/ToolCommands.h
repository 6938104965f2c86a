// The tool's commands over the portable core. Each returns the process's
// exit code and writes its messages to standard error. keyFiles names the
// file whose first line is a protected diary's password (when empty, the
// password is asked on the terminal, if there is one), or the one whose
// first line is its recovery key, which is then used instead.
#pragma once

#include <string>

#include "base/CodePage.h"
#include "cli/Password.h"
#include "data/diary/DiaryData.h"

// Exit codes, as the help lists them.
enum ExitCode {
    kExitOk = 0,
    kExitFound = 1,    // check: the file is damaged; search: no day matched
    kExitUsage = 2,    // the command line is wrong, or a protected diary's password is not given
    kExitFile = 3,     // a file could not be read or written, or OUT exists
    kExitContent = 4,  // the input is damaged, or holds what its target cannot
    kExitPassword = 5, // the wrong password, or a new one refused
};

int CheckCommand(const std::string& file, const KeyFiles& keyFiles, const CodePage& codePage);
int RepairCommand(const std::string& file, const std::string& out, const KeyFiles& keyFiles,
                  const CodePage& codePage);
int ExportCommand(const std::string& file, const std::string& format, const std::string& out,
                  const KeyFiles& keyFiles, const CodePage& codePage);
// FILE in any format the import reads; into, when given, names the diary
// that OUT is written as, with the import added; dryRun writes nothing.
int ImportCommand(const std::string& file, const std::string& out, const std::string& into,
                  bool dryRun, const KeyFiles& keyFiles, const CodePage& codePage);
int SearchCommand(const std::string& file, const std::string& words, const KeyFiles& keyFiles,
                  const CodePage& codePage);
int DecryptCommand(const std::string& file, const std::string& out, const KeyFiles& keyFiles,
                   const CodePage& codePage);
// Writes OUT as the plain FILE protected by a new password, or as the
// protected FILE (opened by its password or recovery key) under a new
// password and a new data key, its recovery key kept or, given a new file
// for it, made anew.
int EncryptCommand(const std::string& file, const std::string& out, const KeyFiles& keyFiles,
                   const CodePage& codePage);
// Merges THEIRS into MINE record by record, against BASE when one is given
// (else a record on one side only is taken and different texts are joined),
// and writes OUT, protected when either copy is: as MINE is when it is
// protected, else as THEIRS is; with plain, not protected and readable by
// its owner alone. An existing OUT is refused.
int MergeCommand(const std::string& mine, const std::string& theirs, const std::string& base,
                 const std::string& out, bool plain, const KeyFiles& keyFiles,
                 const CodePage& codePage);

// Reads the whole of FILE (a diary file, a recovery copy of one, a protected
// diary with its password) into diary, for a command that reads it back; a
// damaged one is refused. The exit code, the reason said when it is not 0.
int ReadSoundDiary(const std::string& file, const KeyFiles& keyFiles, const CodePage& codePage,
                   CDiaryData& diary);
