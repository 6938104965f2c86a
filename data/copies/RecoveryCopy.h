// The recovery copy of unsaved changes: a small header that says whose
// diary it is and when it was made, followed by the diary's bytes exactly
// as a Save writes them. Portable, so that the window and tmb read it alike.
//
// Layout, every integer little-endian and of fixed width:
//   offset  size  field
//        0    24  magic "Tamsel Diary Recovery\r\n\x1A" (a diary file begins
//                 with a decimal count; "type" stops at the 0x1A)
//       24     4  version, 2
//       28     1  1 when the diary file's stamp is known, else 0
//       29     8  the diary file's size in bytes, as last read or written
//       37     8  its last write time, in 100 ns since 1601-01-01 UTC
//       45     8  the time of the copy, in 100 ns since 1601-01-01 UTC
//       53     4  N, the path's length in bytes (at most kMaxRecoveryPathBytes)
//       57     N  the diary's full path in UTF-8; empty for an unnamed diary
//     57+N    32  BLAKE2b of every byte above, so that a changed byte is damage
//     89+N        the diary's bytes in the diary file format; a protected
//                 diary's are streamed with every header byte above as each
//                 chunk's additional data, so that the header cannot be
//                 swapped or changed without the key
//
// Version 1 had no hash: such a copy is still read, and says so (hashed is
// false), so that tmb can show it; the window sets it aside unopened, since
// nothing shows that its path is the one it was written with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteStreams.h"

inline constexpr std::string_view kRecoveryMagic = "Tamsel Diary Recovery\r\n\x1A";
constexpr uint32_t kRecoveryVersion = 2;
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
};

bool operator==(const RecoveryHeader& a, const RecoveryHeader& b);

enum class RecoveryRead {
    kCopy,     // the header was read; the diary's bytes follow
    kNotACopy, // no magic: some other file, perhaps a diary
    kDamaged,  // the magic, then a cut or impossible header
};

// The header's length in bytes, where the diary's bytes begin.
size_t RecoveryHeaderSize(const RecoveryHeader& header);

// The header's bytes as WriteRecoveryHeader writes them (of the current
// version), hash included: a protected copy's stream is bound to them.
// Empty when the path is beyond the bound or not UTF-8.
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

// Whether the bytes begin with the whole magic.
bool BeginsWithRecoveryMagic(std::string_view bytes);

// "2026-12-13 14:05:09 UTC" for a count of 100 ns since 1601-01-01 UTC.
std::string FormatUtcFileTime(uint64_t fileTime);
