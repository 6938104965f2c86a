// The tool's side of a diary protected by a password: what can be told of
// its header without the password, and its diary's bytes with it, with
// where an encrypted stream stops being authentic.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"

struct ProtectedHeaderCheck {
    bool sound = false;
    std::string problem;         // why not, a short reason in English
    protect::KdfLimits limits{}; // the key derivation's, when sound
};

// The opening's own check of the key header at the start of fileStart (its
// length, its hash, the version, the key derivation and its limits), with
// the reason put in words.
ProtectedHeaderCheck CheckProtectedHeader(std::string_view fileStart);

struct DecryptedDiary {
    std::string plain; // the diary's bytes, up to any damage
    // Empty when the stream ended with its final chunk, every chunk
    // authentic; else "byte N: what is wrong there", N counted from the
    // first byte of fileBytes plus base.
    std::string damage;
};

// Decrypts a protected file whose header key opened.
DecryptedDiary DecryptDiary(std::string_view fileBytes, const protect::DiaryKey& key, size_t base,
                            std::string_view additionalData = {});

// The protected layout of a diary's bytes under key.
bool ProtectBytes(std::string_view plain, const protect::DiaryKey& key, std::string& out);
