#include "cli/ToolProtected.h"

#include <sodium.h>

#include "base/ByteStreams.h"
#include "base/SecureBuffer.h"

using namespace protect;

namespace {

uint64_t GetLittleEndian(const unsigned char* in, size_t size) {
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | in[i];
    return value;
}

// "65536 KiB", rounded up.
std::string Kib(uint64_t bytes) {
    return std::to_string(bytes / 1024 + (bytes % 1024 != 0)) + " KiB";
}

} // namespace

ProtectedHeaderCheck CheckProtectedHeader(std::string_view fileStart) {
    ProtectedHeaderCheck check;
    if (fileStart.size() < kKeyHeaderSize) {
        check.problem = "the file ends at byte " + std::to_string(fileStart.size()) +
                        ", inside the header of " + std::to_string(kKeyHeaderSize) + " bytes";
        return check;
    }
    if (!SodiumReady()) {
        check.problem = "the cryptography library cannot start";
        return check;
    }
    const unsigned char* const h = reinterpret_cast<const unsigned char*>(fileStart.data());
    unsigned char hash[kKeyHeaderSize - kHashAt];
    crypto_generichash(hash, sizeof hash, h, kHashAt, nullptr, 0);
    if (sodium_memcmp(hash, h + kHashAt, sizeof hash) != 0) {
        check.problem = "its hash does not match its bytes";
        return check;
    }
    if (h[kVersionAt] != kVersion) {
        check.problem = "version " + std::to_string(h[kVersionAt]) + " is not known";
        return check;
    }
    if (h[kKdfAt] != crypto_pwhash_ALG_ARGON2ID13) {
        check.problem = "key derivation " + std::to_string(h[kKdfAt]) + " is not known";
        return check;
    }
    check.limits = {GetLittleEndian(h + kOpsLimitAt, 4), GetLittleEndian(h + kMemLimitAt, 8)};
    if (!LimitsAllowed(check.limits)) {
        check.problem = "the key derivation's limits (" + std::to_string(check.limits.opsLimit) +
                        " passes, " + Kib(check.limits.memLimit) +
                        " of memory) are outside those allowed (" +
                        std::to_string(crypto_pwhash_argon2id_OPSLIMIT_MIN) + " to " +
                        std::to_string(kMaxOpsLimit) + " passes, " +
                        Kib(crypto_pwhash_argon2id_MEMLIMIT_MIN) + " to " + Kib(kMaxMemLimit) + ")";
        return check;
    }
    check.sound = true;
    return check;
}

DecryptedDiary DecryptDiary(std::string_view fileBytes, const DiaryKey& key, size_t base) {
    DecryptedDiary diary;
    StringSource inner(fileBytes);
    ProtectedSource source(inner, key);
    std::string chunk(kPlainChunkSize, '\0');
    for (size_t got; (got = source.Read(&chunk[0], chunk.size())) > 0;)
        diary.plain.append(chunk, 0, got);
    if (source.Finish())
        return diary;

    // Every chunk before the one that failed was whole, so the plain bytes
    // count them.
    const size_t size = fileBytes.size();
    const size_t chunks = diary.plain.size() / kPlainChunkSize;
    const size_t at = kStreamAt + chunks * (kPlainChunkSize + kChunkOverhead);
    if (size < kStreamAt)
        diary.damage = "byte " + std::to_string(base + size) +
                       ": the file ends inside the encrypted stream's header";
    else if (at >= size)
        diary.damage = "byte " + std::to_string(base + size) +
                       ": the file ends before the encrypted stream's final chunk";
    else if (chunks == 0)
        // A changed stream header shows only as a first chunk that fails.
        diary.damage = "byte " + std::to_string(base + kKeyHeaderSize) +
                       ": the encrypted stream's header or first chunk does not authenticate "
                       "(changed, cut short or followed by other bytes)";
    else
        diary.damage = "byte " + std::to_string(base + at) + ": chunk " +
                       std::to_string(chunks + 1) +
                       " of the encrypted stream does not authenticate (changed, cut short or "
                       "followed by other bytes)";
    return diary;
}

bool ProtectBytes(std::string_view plain, const DiaryKey& key, std::string& out) {
    out.clear();
    StringSink inner(out);
    ProtectedSink sink(inner, key);
    return sink.Write(plain) && sink.Finish();
}
