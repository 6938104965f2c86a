// tmb: checks, repairs, exports, imports, searches, encrypts and decrypts
// diary files from the command line, over the same core as the window.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/Console.h"
#include "cli/LetterCase.h"
#include "cli/ToolCommands.h"
#include "cli/ToolReading.h"
#include "cli/ToolVersions.h"
#include "base/CodePage.h"

namespace {

// The program's version, as its version record gives it.
const char* const kVersion = "3.0.0.1";

// Shown under the help of the tool and of each command. The numbers are written out here by hand,
// so a changed kExit constant needs its text changed here too.
const char* const kExitCodes =
    "Exit codes: 0 done; 1 check: the file is damaged, search and onthisday: no day found, tags: "
    "no tag; 2 wrong command line, or a protected diary's password not given; 3 a file cannot be "
    "read or written, or OUT "
    "exists; 4 the input is damaged or cannot be converted; 5 wrong password, or a new password "
    "refused.";

// check, repair, encrypt and decrypt do not take this option; for them codePage keeps the value it
// had before parsing, which therefore has to be one that main accepts. capture_default_str copies
// the string into the help at the time of the call, so the default must be set earlier.
void AddCodePage(CLI::App* command, std::string& codePage) {
    command
        ->add_option("--codepage", codePage,
                     "the ANSI code page of the diary's texts (only 1252 is known)")
        ->capture_default_str();
}

// Never the password itself: the command line is seen by other users and
// kept in the shell's history.
CLI::Option* AddPasswordFile(CLI::App* command, std::string& passwordFile, const char* what) {
    // The option is returned so that AddKeyFiles can tie the recovery key to it. The text in what
    // lands in the middle of the help sentence and has to read on from "a file whose first line
    // is".
    return command->add_option("--password-file", passwordFile,
                               std::string("a file whose first line is ") + what +
                                   " (without it, asked on the terminal, if there is one)");
}

// The other way into a protected diary, in place of its password.
void AddKeyFiles(CLI::App* command, KeyFiles& keyFiles, const char* what) {
    // The two ways in shut each other out: with both options given, CLI11 throws while parsing,
    // and main ends with kExitUsage before any command runs. With neither given, both strings stay
    // empty.
    CLI::Option* const password = AddPasswordFile(command, keyFiles.password, what);
    command
        ->add_option("--recovery-key-file", keyFiles.recoveryKey,
                     "a file whose first line is the diary's recovery key, used instead of its "
                     "password")
        ->excludes(password);
}

} // namespace

// Declares the commands, parses once, then runs the one that was named and returns its exit code.
// The options write straight into locals of main, so these have to be alive during app.parse and
// hold their defaults before it. No command function is called until the parsing and the code page
// test have passed.
int main(int argc, char** argv) {
    // Comes first because off Windows the folding that search uses depends on the process locale
    // set here.
    UseSystemLetterCase();
    CLI::App app("tmb: check, repair, export, import, search, encrypt and decrypt Tamsel Diary "
                 "files (.tmb), and read them back: statistics, tags, On This Day.",
                 "tmb");
    // CLI11 reports this flag by throwing out of parse, as it does for help, so it is answered in
    // the catch block below and needs no command beside it.
    app.set_version_flag("--version", std::string("tmb ") + kVersion);
    // Exactly one command per run. The shared variables below and the last line of main, which
    // takes search for granted, both rest on this.
    app.require_subcommand(1);
    app.footer(kExitCodes);

    // Shared among the commands, which is sound because only one of them is parsed in a run. file
    // is MINE for merge and stays empty for import, whose source goes into json. An empty string
    // later stands for an option that was not given, so only format starts with a value.
    std::string file, out, json, format = "html";
    std::vector<std::string> words;
    std::string codePage = "1252";
    // Holds the paths of the key files as typed, not the passwords or keys themselves.
    KeyFiles keyFiles;
    const char* const itsPassword = "the protected diary's password";

    CLI::App* const check = app.add_subcommand(
        "check", "Tell whether FILE is sound, or where it is damaged: the byte offset, the record "
                 "and what was expected there. Exit code 1 for a damaged file. A protected "
                 "diary's header is checked without its password, its entries with it.");
    check->add_option("FILE", file, "the diary file, or a recovery copy of one")->required();
    AddKeyFiles(check, keyFiles, itsPassword);
    check->footer(kExitCodes);

    CLI::App* const repair = app.add_subcommand(
        "repair", "Write OUT with every complete record of FILE before its damage. FILE is never "
                  "written; an existing OUT is refused. OUT of a protected FILE is protected "
                  "by the same password.");
    // Bare arguments are handed out in the order of these calls: the first is FILE, the second
    // OUT. Swapping the two declarations would swap the input with the output.
    repair->add_option("FILE", file, "the damaged diary file")->required();
    repair->add_option("OUT", out, "the new diary file")->required();
    AddKeyFiles(repair, keyFiles, itsPassword);
    repair->footer(kExitCodes);

    CLI::App* const exporter = app.add_subcommand(
        "export", "Write FILE as a web page, Markdown, plain text or JSON (the lossless form that "
                  "import reads back), to standard output or OUT.");
    exporter->add_option("FILE", file, "the diary file, or a recovery copy of one")->required();
    // The parser takes any text here and does not compare it with the four names; ExportCommand
    // receives it as typed.
    exporter->add_option("--format", format, "html, md, txt or json")->capture_default_str();
    // Unlike OUT of repair, this is an option and may be missing; out is then empty, which is how
    // ExportCommand learns that standard output is meant.
    exporter->add_option("-o,--output", out, "the file to write instead of standard output");
    AddKeyFiles(exporter, keyFiles, itsPassword);
    AddCodePage(exporter, codePage);
    exporter->footer(kExitCodes);

    std::string into;
    bool dryRun = false;
    CLI::App* const importer = app.add_subcommand(
        "import", "Make the diary file OUT from another diary's files: tmb's own JSON export, "
                  "jrnl's JSON, Day One's export (ZIP or JSON), Mini Diary's JSON, RedNotebook's "
                  "data folder or backup ZIP, or a folder of .txt or .md files named by their "
                  "dates; recognised by what they hold. With --into, OUT is DIARY with the "
                  "import added: a day with text gets the imported text after a line "
                  "\"----- Imported -----\", unless it holds it already. An existing OUT is "
                  "refused.");
    // Stored in json whatever its format is, and even when it is a folder.
    importer->add_option("FILE", json, "the file or folder to import")->required();
    importer->add_option("OUT", out, "the new diary file")->required();
    importer->add_option("--into", into, "the diary to import into (it is never written)");
    // OUT stays required with this flag, so a dry run takes the same command line as the real
    // import plus the flag.
    importer->add_flag("--dry-run", dryRun, "print what the import would do, and write nothing");
    AddKeyFiles(importer, keyFiles, "the password of the --into diary");
    AddCodePage(importer, codePage);
    importer->footer(kExitCodes);

    CLI::App* const search = app.add_subcommand(
        "search", "Print each day of FILE whose text holds WORDS as a phrase, regardless of "
                  "case (a single #tag only as a whole tag, as the window's Find): one line per "
                  "day, the date and the line that holds it.");
    search->add_option("FILE", file, "the diary file, or a recovery copy of one")->required();
    // A vector takes one or more arguments, so a phrase can be typed without quotes; the words are
    // joined again at the end of main.
    search->add_option("WORDS", words, "the phrase to look for")->required();
    AddKeyFiles(search, keyFiles, itsPassword);
    AddCodePage(search, codePage);
    search->footer(kExitCodes);

    CLI::App* const encrypt = app.add_subcommand(
        "encrypt", "Write OUT as FILE protected by a password, asked twice on the terminal or "
                   "read from --password-file. A FILE protected already is opened with its "
                   "password or recovery key, and OUT is protected by the new password "
                   "(--new-password-file, or asked twice) under a new key, so that the old "
                   "password opens nothing of OUT; its recovery key keeps opening OUT unless "
                   "--new-recovery-key-file makes a new one. FILE is never written; an existing "
                   "OUT is refused.");
    encrypt->add_option("FILE", file, "the diary file, or a recovery copy of one")->required();
    encrypt->add_option("OUT", out, "the new, protected diary file")->required();
    // AddKeyFiles is not used here, since it would forbid the password and the recovery key
    // together. For a FILE without protection both make sense at once: --password-file gives the
    // new password while --recovery-key-file names a file to be made.
    AddPasswordFile(encrypt, keyFiles.password,
                    "the new password (of a protected FILE: its password)");
    encrypt->add_option("--recovery-key-file", keyFiles.recoveryKey,
                        "a new file for the diary's new recovery key, which opens it when the "
                        "password is forgotten (keep it apart); of a protected FILE: a file "
                        "whose first line is its recovery key, used instead of its password");
    // Kept apart from keyFiles.password because a protected FILE needs two passwords in one run:
    // the old one to open it and the new one for OUT.
    encrypt->add_option("--new-password-file", keyFiles.newPassword,
                        "a file whose first line is the new password of a protected FILE");
    encrypt->add_option("--new-recovery-key-file", keyFiles.newRecoveryKey,
                        "a new file for a new recovery key of a protected FILE: the one it had "
                        "no longer opens OUT");
    encrypt->footer(kExitCodes);

    CLI::App* const decrypt = app.add_subcommand(
        "decrypt", "Write OUT as the protected FILE without its password: the same bytes as "
                   "before it was protected. FILE is never written; an existing OUT is refused.");
    decrypt->add_option("FILE", file, "the protected diary file, or a recovery copy of one")
        ->required();
    decrypt->add_option("OUT", out, "the new diary file, not protected")->required();
    AddKeyFiles(decrypt, keyFiles, itsPassword);
    decrypt->footer(kExitCodes);

    std::string theirs, base;
    CLI::App* const merge = app.add_subcommand(
        "merge", "Merge two copies of one diary day by day into OUT: a day changed on one side "
                 "only is taken from it; a day both changed is kept with both texts, MINE's "
                 "first. Against BASE, the copy both came from, when given; without it, a day "
                 "on one side only is taken. An existing OUT is refused.");
    merge->add_option("MINE", file, "this copy of the diary")->required();
    merge->add_option("THEIRS", theirs, "the other copy")->required();
    merge->add_option("--base", base, "the diary both copies came from");
    // OUT has to be named with -o here, as the bare arguments are the two copies; a third bare
    // argument is refused as a wrong command line.
    merge->add_option("-o,--output", out, "the new, merged diary file")->required();
    bool plain = false;
    merge->add_flag("--plain", plain,
                    "write OUT without a password even when a copy is protected (readable by "
                    "its owner alone); without it, OUT is protected as MINE is, or as THEIRS is");
    // There is one set of key files for the whole merge, with no separate option for the password
    // of THEIRS.
    AddKeyFiles(merge, keyFiles, "the password of the protected copies");
    AddCodePage(merge, codePage);
    merge->footer(kExitCodes);
    std::string day;
    CLI::App* const versions = app.add_subcommand(
        "versions", "List the versions kept of FILE in its versions folder (\"<name> Versions\" "
                    "beside it), newest first: when each was saved, its size, its number of "
                    "entries and whether it is protected. With --day, print that day's text in "
                    "FILE and in each version where it differs from the next newer one.");
    versions->add_option("FILE", file, "the diary file")->required();
    // Read as plain text, so the parser does not check the date. An empty day asks VersionsCommand
    // for the list instead of one day's history.
    versions->add_option("--day", day, "a day, as YYYY-MM-DD: the history of its entry");
    AddKeyFiles(versions, keyFiles, itsPassword);
    AddCodePage(versions, codePage);
    versions->footer(kExitCodes);

    // Texts rather than numbers, so that empty can mean not given and the form is left to the
    // commands. asJson serves both stats and tags.
    std::string year, date;
    bool asJson = false;
    CLI::App* const stats = app.add_subcommand(
        "stats", "Print the figures of FILE as \"Diary Statistics\" shows them: the days written, "
                 "words and characters, the first and last day written, the current and the "
                 "longest streak, the average words per day written and the weekday written "
                 "most. With --year, that year's words per month and per day written too.");
    stats->add_option("FILE", file, "the diary file, or a recovery copy of one")->required();
    stats->add_option("--year", year, "a year, as YYYY: its words per month and per day");
    stats->add_flag("--json", asJson, "print the figures as JSON");
    AddKeyFiles(stats, keyFiles, itsPassword);
    AddCodePage(stats, codePage);
    stats->footer(kExitCodes);

    CLI::App* const tags = app.add_subcommand(
        "tags", "List the tags of FILE (# followed by letters or digits, as #work or #1) with the "
                "number of days each appears on, most first, then by name.");
    tags->add_option("FILE", file, "the diary file, or a recovery copy of one")->required();
    tags->add_flag("--json", asJson, "print the tags as JSON");
    AddKeyFiles(tags, keyFiles, itsPassword);
    AddCodePage(tags, codePage);
    tags->footer(kExitCodes);

    CLI::App* const onThisDay = app.add_subcommand(
        "onthisday", "List the entries of FILE written on the date's month and day in earlier "
                     "years, newest first, each with its first line; in years without 29 "
                     "February, 28 February stands in for it.");
    onThisDay->add_option("FILE", file, "the diary file, or a recovery copy of one")->required();
    onThisDay->add_option("--date", date, "the day, as YYYY-MM-DD (today when not given)");
    AddKeyFiles(onThisDay, keyFiles, itsPassword);
    AddCodePage(onThisDay, codePage);
    onThisDay->footer(kExitCodes);

    // CLI11 takes the arguments as they come: they are made UTF-8 first.
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    // These point into the strings of arguments, so that vector must not grow, shrink or be
    // changed until parse has returned. The first pointer is the program's name, which CLI11
    // expects there and skips.
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // app.exit prints the help, the version or the error message and returns CLI11's own number
    // for it. Those numbers are not passed on, as they would not match the listed exit codes; only
    // zero or not zero counts.
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
        // Help and version end here with 0; a wrong command line with 2.
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }

    // Compared as text, so "cp1252" or "01252" is refused as well. The test stands before the
    // commands so that an unknown code page ends the run with no file written.
    if (codePage != "1252") {
        WriteText(stderr,
                  "tmb: code page " + codePage + " is not known; this tool knows code page 1252\n");
        return kExitUsage;
    }
    const CodePage1252 codePage1252;

    // At most one of these tests holds, so their order does not matter. A new command needs its
    // own test in this chain: without one it would fall through to the end and run as a search.
    if (versions->parsed())
        return VersionsCommand(file, day, keyFiles, codePage1252);
    if (stats->parsed())
        return StatsCommand(file, year, asJson, keyFiles, codePage1252);
    if (tags->parsed())
        return TagsCommand(file, asJson, keyFiles, codePage1252);
    if (onThisDay->parsed())
        return OnThisDayCommand(file, date, keyFiles, codePage1252);
    if (check->parsed())
        return CheckCommand(file, keyFiles, codePage1252);
    if (repair->parsed())
        return RepairCommand(file, out, keyFiles, codePage1252);
    if (exporter->parsed())
        return ExportCommand(file, format, out, keyFiles, codePage1252);
    if (encrypt->parsed())
        return EncryptCommand(file, out, keyFiles, codePage1252);
    if (decrypt->parsed())
        return DecryptCommand(file, out, keyFiles, codePage1252);
    // Four strings in a row, which the compiler cannot tell apart: MINE, THEIRS, BASE, then OUT.
    // base is empty when --base was not given.
    if (merge->parsed())
        return MergeCommand(file, theirs, base, out, plain, keyFiles, codePage1252);
    // The source comes first, then OUT, and the diary to import into last, though that one is read
    // and OUT is written.
    if (importer->parsed())
        return ImportCommand(json, out, into, dryRun, keyFiles, codePage1252);
    // Only search is left here. The words are joined by single spaces: good and morning give "good
    // morning", while one quoted argument passes unchanged, inner spaces included. No space is
    // added while the phrase is still empty, so it never starts with a joining space.
    std::string phrase;
    for (const std::string& word : words)
        phrase += (phrase.empty() ? "" : " ") + word;
    return SearchCommand(file, phrase, keyFiles, codePage1252);
}
