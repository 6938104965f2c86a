// The bytes that give a diary file its structure, shared by its writer and
// its reader. Every field ends with the separator; NUL pairs stand for the
// bytes that cannot stand in a text as they are:
//     0x80 -> 0x00 0x01        the separator
//     0x1A -> 0x00 0x02        it ends a text-mode file
//     0x00 0x03 at the start of a text: the rest of the text is UTF-8 (with
//               0x80 and 0x1A still stored as the pairs above); used for a
//               text with a character the code page lacks
// A reader that ends a text at its first NUL loses only the rest of that
// text (all of a UTF-8 text), and the file's structure holds for it.
#pragma once

namespace diary_format {

constexpr int kSeparator = 0x80;
constexpr char kEscape = '\0';
constexpr char kEscapedSeparator = '\x01';
constexpr char kEscapedCtrlZ = '\x02';
constexpr char kUtf8Marker = '\x03';

} // namespace diary_format
