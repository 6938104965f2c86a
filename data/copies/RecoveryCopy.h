// The recovery copy of unsaved changes: a small header that says whose
// diary it is and when it was made, then the base of the merge at the next
// Save, then the diary's bytes exactly as a Save writes them. Portable, so
// that the window and tmb read it alike.
//
// Layout, every integer little-endian and of fixed width:
//   offset  size  field
//        0    24  magic "Tamsel Diary Recovery\r\n\x1A" (a diary file begins
//                 with a decimal count; "type" stops at the 0x1A)
//       24     4  version, 4 (never 3: one flipped bit would make that 1,
//                 a header without a hash)
//       28     1  1 when the diary file's stamp is known, else 0
//       29     8  the diary file's size in bytes, as last read or written
//       37     8  its last write time, in 100 ns since 1601-01-01 UTC
//       45     8  the time of the copy, in 100 ns since 1601-01-01 UTC
//       53     4  N, the path's length in bytes (at most kMaxRecoveryPathBytes)
//       57     N  the diary's full path in UTF-8; empty for an unnamed diary
//     57+N    32  BLAKE2b of every byte above, so that a changed byte is damage
//     89+N        the stream: the base, then the diary's bytes in the diary
//                 file format; a protected diary's stream is encrypted with
//                 every header byte above as each chunk's additional data, so
//                 that the header cannot be swapped or changed without the
//                 key, and that the base's hashes are read only with it
//
// The base, at the stream's start: the hash of every record of the diary
// file as it was read or written last, when the stamp above is that file's
// (else no record), so that a merge with the file at Save after a recovery
// tells who changed what as it would have without the crash:
//   offset  size  field
//        0     4  R, the number of records
//        4    16  the key the hashes were made under (SipHash-128's)
//       20   22R  per record, in key order: day, month, year (2 bytes each,
//                 two's complement), the record text's 16-byte hash
//    20+22R   32  BLAKE2b of every byte of the base above
//
// Version 2 had no base: its stream is the diary's bytes alone. Version 1
// had no hash either: such a copy is still read, and says so (hashed is
// false), so that tmb can show it; the window sets it aside unopened, since
// nothing shows that its path is the one it was written with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteStreams.h"
#include "data/copies/DiaryMerge.h"

inline constexpr std::string_view kRecoveryMagic = "Tamsel Diary Recovery\r\n\x1A";
constexpr uint32_t kRecoveryVersion = 4;
constexpr size_t kRecoveryHashSize = 32;
// A Windows path has at most 32767 UTF-16 units, each at most 3 UTF-8
// bytes: a longer length is damage, never an allocation.
constexpr uint32_t kMaxRecoveryPathBytes = 32767 * 3;

struct RecoveryHeader {
    std::string path; // UTF-8; empty for an unnamed diary
    // The stamp the changed-since-opened question compares against.
    bool stampKnown = false;
    uint64_t stampSize = 0;
    uint64_t stampLastWrite = 0;
    uint64_t copyTime = 0; // UTC
    // False for a copy of version 1, written before the header had a hash.
    bool hashed = true;
    // False for a copy of version 1 or 2, whose stream holds no base. A
    // header written with false is of version 2, as an older build wrote.
    bool withBase = true;
};

bool operator==(const RecoveryHeader& a, const RecoveryHeader& b);

enum class RecoveryRead {
    kCopy,     // the header was read; the diary's bytes follow
    kNotACopy, // no magic: some other file, perhaps a diary
    kDamaged,  // the magic, then a cut or impossible header
};

// The header's length in bytes, where the stream begins.
size_t RecoveryHeaderSize(const RecoveryHeader& header);

// The header's bytes as WriteRecoveryHeader writes them (of version 4, or
// of 2 without the base), hash included: a protected copy's stream is bound
// to them. Empty when the path is beyond the bound or not UTF-8.
std::string RecoveryHeaderBytes(const RecoveryHeader& header);

// What a protected copy's stream is bound to: the header's bytes, or
// nothing for a version 1 header, whose stream was bound to nothing.
std::string RecoveryAdditionalData(const RecoveryHeader& header);

// Writes the header, for the diary's bytes to follow on the same sink.
// False when the sink fails, or the path is beyond the bound or not UTF-8
// (a header the reader would call damaged is never written).
bool WriteRecoveryHeader(ByteSink& sink, const RecoveryHeader& header);

// Reads a header and nothing past it, so that a copy leaves the source at
// the diary's first byte. For anything else the source's position is
// undefined. A damaged header sets problem to a short reason in English.
RecoveryRead ReadRecoveryHeader(ByteSource& source, RecoveryHeader& header, std::string& problem);

// The base as the stream begins with it (behind a header withBase); null
// for none. False when the sink fails.
bool WriteRecoveryBase(ByteSink& sink, const DiaryBase* base);
// The base's length in bytes, where the diary's bytes begin in the stream.
size_t RecoveryBaseSize(const DiaryBase& base);
// Reads the base and nothing past it, so that the source is left at the
// diary's first byte. False, with a short reason in English and the base
// empty, when it is cut short, does not match its hash or holds keys out
// of order.
bool ReadRecoveryBase(ByteSource& source, DiaryBase& base, std::string& problem);

// Whether the bytes begin with the whole magic.
bool BeginsWithRecoveryMagic(std::string_view bytes);

// "2026-12-13 14:05:09 UTC" for a count of 100 ns since 1601-01-01 UTC.
std::string FormatUtcFileTime(uint64_t fileTime);
