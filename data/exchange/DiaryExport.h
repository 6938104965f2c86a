// The export formats of a diary: a web page, Markdown, plain text, and the
// lossless JSON that the import reads back. The window and the tool both
// write through here, so one diary gives the same bytes from either. Every
// output is UTF-8 without a byte-order mark; the readable formats end their
// lines with CR LF.
#pragma once

#include <string>
#include <string_view>

#include "data/exchange/DiaryContent.h"

enum class ExportFormat { Html, Markdown, Text, Json };

// "html", "md", "txt" or "json"; false for any other name.
bool ParseExportFormat(std::string_view name, ExportFormat& format);

// The whole export. The title heads the readable formats (the diary's name).
std::string ExportDiary(const DiaryContent& content, ExportFormat format, const std::string& title);

// The diary's name from its path: the file name without folder or ".tmb",
// "Untitled" for an empty path.
std::string DiaryTitle(const std::string& path);
