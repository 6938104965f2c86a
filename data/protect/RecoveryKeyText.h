// The recovery key as the user reads and types it: 16 random bytes written
// as 8 groups of 6 digits, each group a 16-bit value times 11 so that a
// mistyped group is caught before any key work.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/SecureBuffer.h"

namespace protect {

constexpr size_t kRecoveryKeySize = 16;
constexpr size_t kRecoveryGroups = 8;
constexpr size_t kRecoveryTextSize = kRecoveryGroups * 7 - 1; // with dashes

// The key as "123456-234567-...", NUL-ended, in guarded memory.
SecureBuffer RecoveryKeyText(const SecureBuffer& key);

enum class RecoveryKeyParse { kOk, kNotDigits, kWrongLength, kMistypedGroup };
// Reads a recovery key typed or pasted: digits with or without dashes,
// spaces or line breaks between them. Letters or other signs give
// kNotDigits, other than 48 digits kWrongLength, a group over 720885 or not
// divisible by 11 kMistypedGroup with its number (from 1) in group. Only kOk
// sets key.
RecoveryKeyParse ParseRecoveryKey(std::string_view text, SecureBuffer& key, int& group);

} // namespace protect
