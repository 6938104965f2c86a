// Feeds arbitrary bytes to the protected reader under a fixed key. The first
// byte picks the case:
//   even: the rest follows the key's header as a file's stream. It must never
//         crash or leave the list unsound, and the header parser must never
//         take the bytes as a header of its own unless they are one.
//   odd:  the rest is a plain diary file, encrypted and read back: the
//         decrypted bytes are the plain ones, the reader loads exactly what
//         the plain reader loads, and the same file with one byte flipped or
//         cut short (at a place the input picks) is never whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sodium.h>

#include "base/CodePage.h"
#include "data/DiaryData.h"
#include "data/ProtectedFile.h"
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

const protect::DiaryKey& FixedKey() {
    static const std::unique_ptr<protect::DiaryKey> key = [] {
        protect::SetRandomSource(FixedRandom);
        return protect::DiaryKey::Create("fuzz", {1, 8192});
    }();
    Require(key != nullptr, "no key");
    return *key;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const protect::DiaryKey& key = FixedKey();
    const CodePage1252 codePage;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t step = 1 + size % 7;
    CDiaryData diary;
    diary.ResetEntries();

    if (data[0] % 2 == 0) {
        std::unique_ptr<protect::DiaryKey> opened;
        const protect::OpenResult open = protect::DiaryKey::Open(rest, "fuzz", opened);
        Require(open == protect::OpenResult::DamagedHeader ||
                    rest.compare(0, protect::kKeyHeaderSize, key.Header()) == 0,
                "bytes other than the key's header were taken as a header");
        const std::string file = key.Header() + rest;
        StringSource inner(file);
        protect::ProtectedSource source(inner, key);
        DiaryStream stream(source, step);
        DiaryReader reader(stream, codePage);
        const bool complete = diary.ReadDiary(reader);
        Require(complete != reader.Stopped(), "the reader's result and its reader disagree");
        const std::string fault = ListFault(diary);
        Require(fault.empty(), fault.c_str());
    } else {
        const std::string file = Encrypt(rest, step * 997);
        StringSource inner(file);
        protect::ProtectedSource source(inner, key);
        bool whole = false;
        Require(ReadAll(source, step, whole) == rest && whole, "a round trip changed the bytes");

        StringSource again(file);
        protect::ProtectedSource decrypted(again, key);
        DiaryStream stream(decrypted, step);
        const bool loaded = diary.ReadDiary(stream, codePage);
        std::string viaProtected;
        if (loaded)
            diary.WriteDiary(viaProtected, codePage);
        // The list is the program's one list: the plain load goes over it.
        diary.ResetEntries();
        DiaryStream plainStream(rest);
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
    }
    diary.ClearEntries();
    return 0;
}
