/*
 * Puts the verdict on a protected file's key header into words, and turns protected bytes into
 * plain ones and back, wholly in memory. The header check needs no key; decrypting and protecting
 * take a DiaryKey that the caller already holds. Decryption keeps what it could read before any
 * damage, then works out from the length of that plain text where the stream broke.
 */
#include "cli/ToolProtected.h"

#include <sodium.h>

#include "base/ByteStreams.h"
#include "data/protect/ProtectedStream.h"

using namespace protect;

namespace {

// "65536 KiB", rounded up.
std::string Kib(uint64_t bytes) {
    // Adding the remainder's test instead of 1023 cannot overflow, however large the limit: 1024
    // gives 1 KiB, 1025 gives 2.
    return std::to_string(bytes / 1024 + (bytes % 1024 != 0)) + " KiB";
}

} // namespace

ProtectedHeaderCheck CheckProtectedHeader(std::string_view fileStart) {
    ProtectedHeaderCheck check;
    const HeaderCheck header = CheckHeader(fileStart);
    // Copied whatever the state, because the kLimitsRefused message below quotes the refused
    // figures.
    check.limits = header.limits;
    switch (header.state) {
    case HeaderState::kSound:
        check.sound = true;
        break;
    case HeaderState::kCut:
        // The size of fileStart is reported as the file's end, so the caller must pass the whole
        // header whenever the file has it.
        check.problem = "the file ends at byte " + std::to_string(fileStart.size()) +
                        ", inside the header of " + std::to_string(KeyHeaderSize(fileStart)) +
                        " bytes";
        break;
    case HeaderState::kNoLibrary:
        check.problem = "the cryptography library cannot start";
        break;
    case HeaderState::kNotProtected: // the caller has seen the magic
    case HeaderState::kHashMismatch:
        check.problem = "its hash does not match its bytes";
        break;
    case HeaderState::kNewerVersion:
        check.problem = "version " + std::to_string(header.version) +
                        " is not known: a newer version of the program wrote it";
        break;
    case HeaderState::kUnknownVersion:
        check.problem = "version " + std::to_string(header.version) + " is not known";
        break;
    case HeaderState::kBadSlots:
        check.problem = "its key slots are not any this program writes";
        break;
    case HeaderState::kUnknownKdf:
        check.problem = "key derivation " + std::to_string(header.kdf) + " is not known";
        break;
    case HeaderState::kLimitsRefused:
        check.problem = "the key derivation's limits (" + std::to_string(check.limits.opsLimit) +
                        " passes, " + Kib(check.limits.memLimit) +
                        " of memory) are outside those allowed (" +
                        std::to_string(crypto_pwhash_argon2id_OPSLIMIT_MIN) + " to " +
                        std::to_string(kMaxOpsLimit) + " passes, " +
                        Kib(crypto_pwhash_argon2id_MEMLIMIT_MIN) + " to " + Kib(kMaxMemLimit) + ")";
        break;
    }
    return check;
}

DecryptedDiary DecryptDiary(std::string_view fileBytes, const DiaryKey& key, size_t base,
                            std::string_view additionalData) {
    DecryptedDiary diary;
    StringSource inner(fileBytes);
    ProtectedSource source(inner, key, additionalData);
    std::string chunk(kPlainChunkSize, '\0');
    // A Read of 0 ends the loop at the stream's end and at a failure alike; only Finish below
    // tells the two apart.
    for (size_t got; (got = source.Read(&chunk[0], chunk.size())) > 0;)
        diary.plain.append(chunk, 0, got);
    if (source.Finish())
        return diary;

    // Every chunk before the one that failed was whole, so the plain bytes
    // count them.
    const size_t size = fileBytes.size();
    // Every chunk before the final one holds exactly kPlainChunkSize plain bytes, so three chunks'
    // worth of plain text means that the fourth failed.
    const size_t chunks = diary.plain.size() / kPlainChunkSize;
    const size_t headerSize = KeyHeaderSize(fileBytes);
    const size_t streamAt = headerSize + kStreamHeaderSize;
    // In the file each chunk is longer than its plain text by kChunkOverhead, so the offset is
    // counted in stored sizes.
    const size_t at = streamAt + chunks * (kPlainChunkSize + kChunkOverhead);
    // The shortest file is tested first: one cut inside the stream's header also has at >= size,
    // and would otherwise be said to lack only its final chunk.
    if (size < streamAt)
        diary.damage = "byte " + std::to_string(base + size) +
                       ": the file ends inside the encrypted stream's header";
    else if (at >= size)
        diary.damage = "byte " + std::to_string(base + size) +
                       ": the file ends before the encrypted stream's final chunk";
    else if (chunks == 0)
        // A changed stream header shows only as a first chunk that fails.
        diary.damage = "byte " + std::to_string(base + headerSize) +
                       ": the encrypted stream's header or first chunk does not authenticate "
                       "(changed, cut short or followed by other bytes)";
    else
        diary.damage = "byte " + std::to_string(base + at) + ": chunk " +
                       std::to_string(chunks + 1) +
                       " of the encrypted stream does not authenticate (changed, cut short or "
                       "followed by other bytes)";
    return diary;
}

// On false, out may hold part of a stream and must not be used. Finish has to follow the last
// Write, since a stream without its final chunk is reported as damaged by DecryptDiary.
bool ProtectBytes(std::string_view plain, const DiaryKey& key, std::string& out) {
    out.clear();
    StringSink inner(out);
    ProtectedSink sink(inner, key);
    return sink.Write(plain) && sink.Finish();
}
