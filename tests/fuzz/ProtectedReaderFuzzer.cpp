// Feeds arbitrary bytes to the protected reader under a fixed key. The first
// byte picks the case in its two low bits:
//   0: the rest follows the key's header as a file's stream. It must never
//      crash or leave the list unsound, and the header parser must never
//      take the bytes as a header of its own unless they are one.
//   1: the same after a stream header and a whole first chunk that
//      authenticate, so that the bytes meet the reader at a chunk's edge.
//   2: the rest is a plain diary file, encrypted and read back: the
//      decrypted bytes are the plain ones, the reader loads exactly what
//      the plain reader loads, and the same file with one byte flipped or
//      cut short (at a place the input picks) is never whole. With bit 3
//      set, the bytes are put after filler so that they straddle the edge
//      between the first and the second chunk.
//   3: the rest is a key header and its stream, the magic put in front and
//      the header's hash made anew, so that the checks behind the hash (the
//      version, the slots, the key derivation, its limits, the wrapped key,
//      the mac) are reached: only the key's own header may open, and one
//      with the key's password slot but any other byte changed is damage.
// Bit 2 reads in small pieces (1 to 7 bytes); without it, through the
// program's own 64 KiB buffers, as the window and the tool read.
// The key derivation is a cheap stand-in (the seam the tests use): a
// resealed header may ask for up to 1 GiB and 10 passes of Argon2id.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sodium.h>

#include "base/CodePage.h"
#include "data/diary/DiaryData.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "tests/native/ListInvariants.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

void FixedRandom(void* buffer, size_t size) {
    static unsigned draws = 0;
    unsigned char seed[randombytes_SEEDBYTES] = {};
    seed[0] = static_cast<unsigned char>(draws++);
    randombytes_buf_deterministic(buffer, size, seed);
}

// A keyed hash of the password under the salt: the same key for the same
// password and salt, whatever the limits, and at once.
int CheapDerivation(unsigned char* out, unsigned long long outSize, const char* password,
                    unsigned long long passwordSize, const unsigned char* salt, unsigned long long,
                    size_t, int) {
    return crypto_generichash(out, outSize, reinterpret_cast<const unsigned char*>(password),
                              passwordSize, salt, crypto_pwhash_argon2id_SALTBYTES);
}

const protect::DiaryKey& FixedKey() {
    static const std::unique_ptr<protect::DiaryKey> key = [] {
        protect::SetRandomSource(FixedRandom);
        protect::SetKeyDerivation(CheapDerivation);
        return protect::DiaryKey::Create("fuzz", {1, 8192});
    }();
    Require(key != nullptr, "no key");
    return *key;
}

// A diary whose one entry fills the first chunk and goes on past it.
std::string WholeChunkDiary() {
    std::string plain = "1\x80"
                        "5\x80"
                        "3\x80"
                        "2002\x80";
    plain.resize(protect::kPlainChunkSize, 'a');
    return plain;
}

// The bytes a source gives, read in pieces of step, and whether it was whole.
std::string ReadAll(ByteSource& source, size_t step, bool& whole) {
    std::string out, buffer(step, '\0');
    while (const size_t got = source.Read(&buffer[0], step))
        out.append(buffer, 0, got);
    whole = source.Finish();
    return out;
}

std::string Encrypt(const std::string& plain, size_t piece) {
    std::string file;
    StringSink inner(file);
    protect::ProtectedSink sink(inner, FixedKey());
    for (size_t at = 0; at < plain.size(); at += piece)
        Require(sink.Write(std::string_view(plain).substr(at, piece)), "a write failed");
    Require(sink.Finish(), "the final chunk failed");
    return file;
}

// The key header, its stream header and the first chunk of a stream whose
// first chunk is whole: the start of a file the reader takes past one edge.
const std::string& WholeFirstChunk() {
    static const std::string start = [] {
        const std::string file = Encrypt(WholeChunkDiary() + "\x80", protect::kPlainChunkSize);
        return file.substr(0,
                           protect::kStreamAt + protect::kPlainChunkSize + protect::kChunkOverhead);
    }();
    return start;
}

// Reads the file through the key into the list, which must stay sound.
void ReadThrough(const std::string& file, const protect::DiaryKey& key, size_t step,
                 const CodePage& codePage, CDiaryData& diary) {
    StringSource inner(file);
    protect::ProtectedSource source(inner, key);
    DiaryStream stream(source, step);
    DiaryReader reader(stream, codePage);
    const bool complete = diary.ReadDiary(reader);
    Require(complete != reader.Stopped(), "the reader's result and its reader disagree");
    const std::string fault = ListFault(diary);
    Require(fault.empty(), fault.c_str());
}

// The rest as a key header with the magic and a hash that fit it. Its
// version is taken modulo 5, so that most headers reach the checks behind
// the hash while an unknown (0), the earlier (1 and 2) and a newer (4)
// version still come.
std::string Resealed(std::string bytes) {
    if (bytes.size() < protect::kKeyHeaderSize)
        bytes.resize(protect::kKeyHeaderSize, '\0');
    std::memcpy(&bytes[0], FixedKey().Header().data(), protect::kMagicSize);
    bytes[protect::kVersionAt] = char(static_cast<unsigned char>(bytes[protect::kVersionAt]) % 5);
    const size_t size = protect::KeyHeaderSize(bytes);
    const size_t hashAt = size - (protect::kKeyHeaderSize - protect::kHashAt);
    unsigned char* h = reinterpret_cast<unsigned char*>(&bytes[0]);
    crypto_generichash(h + hashAt, size - hashAt, h, hashAt, nullptr, 0);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const protect::DiaryKey& key = FixedKey();
    const CodePage1252 codePage;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t step = (data[0] & 4) ? 1 + size % 7 : DiaryStream::kChunkSize;
    CDiaryData diary;
    diary.ResetEntries();

    switch (data[0] & 3) {
    case 0:
    case 1: {
        std::unique_ptr<protect::DiaryKey> opened;
        const protect::OpenResult open = protect::DiaryKey::Open(rest, "fuzz", opened);
        Require(open == protect::OpenResult::DamagedHeader ||
                    rest.compare(0, protect::kKeyHeaderSize, key.Header()) == 0,
                "bytes other than the key's header were taken as a header");
        const std::string start = (data[0] & 3) == 0 ? key.Header() : WholeFirstChunk();
        ReadThrough(start + rest, key, step, codePage, diary);
        break;
    }
    case 2: {
        std::string plain = rest;
        if ((data[0] & 8) && rest.size() / 2 < protect::kPlainChunkSize)
            plain.insert(0, protect::kPlainChunkSize - rest.size() / 2, 'f');
        const std::string file = Encrypt(plain, 1 + size * 997 % (2 * protect::kPlainChunkSize));
        StringSource inner(file);
        protect::ProtectedSource source(inner, key);
        bool whole = false;
        Require(ReadAll(source, step, whole) == plain && whole, "a round trip changed the bytes");

        StringSource again(file);
        protect::ProtectedSource decrypted(again, key);
        DiaryStream stream(decrypted, step);
        const bool loaded = diary.ReadDiary(stream, codePage);
        std::string viaProtected;
        if (loaded)
            diary.WriteDiary(viaProtected, codePage);
        // The list is the program's one list: the plain load goes over it.
        diary.ResetEntries();
        DiaryStream plainStream(plain);
        const bool plainLoaded = diary.ReadDiary(plainStream, codePage);
        Require(loaded == plainLoaded, "the protected and plain readers disagree");
        if (plainLoaded) {
            std::string viaPlain;
            diary.WriteDiary(viaPlain, codePage);
            Require(viaPlain == viaProtected, "the protected and plain readers loaded other lists");
        }

        const size_t at = (size * 7919) % file.size();
        for (const std::string& damaged :
             {file.substr(0, at), file.substr(0, at) + char(file[at] ^ 1) + file.substr(at + 1)}) {
            StringSource damagedInner(damaged);
            protect::ProtectedSource damagedSource(damagedInner, key);
            ReadAll(damagedSource, step, whole);
            Require(!whole, "a damaged file read as whole");
        }
        break;
    }
    case 3: {
        const std::string file = Resealed(rest);
        const protect::HeaderCheck check = protect::CheckHeader(file);
        Require(check.state != protect::HeaderState::kCut &&
                    check.state != protect::HeaderState::kNotProtected &&
                    check.state != protect::HeaderState::kHashMismatch,
                "a resealed header failed before its hash's checks");
        std::unique_ptr<protect::DiaryKey> opened;
        const protect::OpenResult open = protect::DiaryKey::Open(file, "fuzz", opened);
        Require((open == protect::OpenResult::Opened) ==
                    (file.compare(0, protect::kKeyHeaderSize, key.Header()) == 0),
                "a header other than the key's opened, or the key's did not");
        if (check.state != protect::HeaderState::kSound)
            Require(open == protect::OpenResult::DamagedHeader ||
                        open == protect::OpenResult::LimitsRefused,
                    "a header the check refused was opened or taken for a wrong password");
        else
            Require(open != protect::OpenResult::LimitsRefused,
                    "the opening and the header check disagree on the limits");
        // The key's own password slot opens; any other change behind it
        // (another recovery slot, a mac not its own) must not pass unseen.
        if (check.state == protect::HeaderState::kSound &&
            file.compare(0, protect::kRecoveryKindAt, key.Header(), 0, protect::kRecoveryKindAt) ==
                0 &&
            file.compare(0, protect::kKeyHeaderSize, key.Header()) != 0)
            Require(open == protect::OpenResult::DamagedHeader,
                    "a header changed behind the key's password slot was not damage");
        if (opened)
            ReadThrough(file, *opened, step, codePage, diary);
        break;
    }
    }
    diary.ClearEntries();
    return 0;
}
