// A protected diary's password as the tool takes it: the first line of a
// file, or typed on the terminal without echo; never from the command line,
// where other users and the shell's history would see it. The password is
// its UTF-8 bytes as given, not normalised, so that every build and the
// window derive the same key from it.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/SecureBuffer.h"
#include "base/Secret.h"

enum class PasswordGot {
    kGot,    // password holds it
    kNone,   // no --password-file, and standard input is no terminal
    kFailed, // the file could not be read, or the terminal failed: error says why
};

// Whether the password can be typed: standard input is a terminal (on
// Windows, a console).
bool CanAskOnTerminal();

// The password from the first line of passwordFile (without its LF or CR LF,
// and without a UTF-8 byte-order mark in front; at most 4096 bytes) when one
// is named, else typed on the terminal after prompt (on standard error),
// with the echo off until it is typed or the tool is ended. A file in
// UTF-16, and a password that is not UTF-8 text or holds a NUL, which no
// password typed in the window can be, fail.
PasswordGot GetPassword(const std::string& passwordFile, const std::string& prompt,
                        Secret& password, std::string& error);

// Where the secrets of a protected diary come from: the files named on the
// command line, each empty when not given. The new ones are encrypt's for
// a protected diary, whose password and recovery key the others are.
struct KeyFiles {
    std::string password;
    std::string recoveryKey; // its first line: the recovery key's 48 digits
    std::string newPassword;
    std::string newRecoveryKey; // a new file for a new recovery key
};

// The recovery key from the first line of file, read as the window reads a
// typed one; false with error telling why (the file, or a mistyped key).
bool GetRecoveryKey(const std::string& file, SecureBuffer& key, std::string& error);
