/*
 * Turns key bytes into dashed digit groups and back. Both directions take two bytes per group,
 * high byte first, and multiply or divide by 11, so they have to change together. Parsing checks
 * the characters, then the digit count, then each group, and builds a key only when all pass.
 */
#include "data/protect/RecoveryKeyText.h"

#include <sodium.h>

#include <utility>

namespace protect {

namespace {

constexpr size_t kGroupDigits = 6;

} // namespace

SecureBuffer RecoveryKeyText(const SecureBuffer& key) {
    SecureBuffer text(kRecoveryTextSize + 1);
    if (!text.Valid() || key.Size() < kRecoveryKeySize)
        return SecureBuffer();
    char* out = reinterpret_cast<char*>(text.Data());
    for (size_t group = 0; group < kRecoveryGroups; ++group) {
        // Bytes 0x12 0x34 are 4660, times 11 is 51260, written "051260". The largest, 65535 * 11 =
        // 720885, still fits six digits.
        unsigned long value =
            (static_cast<unsigned long>(key.Data()[2 * group]) << 8 | key.Data()[2 * group + 1]) *
            11;
        // Filled from the last digit back, which also writes the leading zeros.
        for (size_t digit = kGroupDigits; digit-- > 0;) {
            out[group * 7 + digit] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        if (group + 1 < kRecoveryGroups)
            out[group * 7 + kGroupDigits] = '-';
    }
    out[kRecoveryTextSize] = '\0';
    return text;
}

RecoveryKeyParse ParseRecoveryKey(std::string_view text, SecureBuffer& key, int& group) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The whole text is judged before a digit is kept: what it refuses never
    // reaches the groups.
    size_t digits = 0;
    for (const char c : text) {
        if (c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (!isDigit(c))
            return RecoveryKeyParse::kNotDigits;
        ++digits;
    }
    if (digits != kRecoveryGroups * kGroupDigits)
        return RecoveryKeyParse::kWrongLength;
    unsigned long values[kRecoveryGroups] = {};
    size_t kept = 0;
    for (const char c : text) {
        if (kept == kRecoveryGroups * kGroupDigits)
            break;
        if (isDigit(c)) {
            values[kept / kGroupDigits] = values[kept / kGroupDigits] * 10 + (c - '0');
            ++kept;
        }
    }
    RecoveryKeyParse result = RecoveryKeyParse::kOk;
    for (size_t i = 0; result == RecoveryKeyParse::kOk && i < kRecoveryGroups; ++i) {
        // One wrong digit or two swapped neighbours always break divisibility by 11: 051360 for
        // 051260 leaves 1. 999999 does divide, but gives 90909, too large for two bytes.
        if (values[i] % 11 != 0 || values[i] / 11 > 0xFFFF) {
            group = static_cast<int>(i) + 1;
            result = RecoveryKeyParse::kMistypedGroup;
        }
    }
    if (result == RecoveryKeyParse::kOk) {
        SecureBuffer parsed(kRecoveryKeySize);
        if (parsed.Valid()) {
            for (size_t i = 0; i < kRecoveryGroups; ++i) {
                parsed.Data()[2 * i] = static_cast<unsigned char>(values[i] / 11 >> 8);
                parsed.Data()[2 * i + 1] = static_cast<unsigned char>(values[i] / 11);
            }
        }
        key = std::move(parsed);
    }
    // The groups are the key in another form, so the loop above records its result instead of
    // returning past this wipe.
    sodium_memzero(values, sizeof values);
    return result;
}

} // namespace protect
