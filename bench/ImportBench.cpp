// Imports 10,000 entries from each format into an empty diary (read,
// recognised, planned and applied) against a plain read of the same files'
// bytes. Prints the median of a few rounds; the target is under 5 seconds
// for each format. Figures, not a test.
#include <minizip/zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchDiary.h"
#include "data/diary/DiaryData.h"
#include "data/exchange/ImportMerge.h"
#include "data/exchange/ImportSource.h"
#include "data/exchange/TimeZones.h"

namespace fs = std::filesystem;

namespace {

const TimedRounds kRounds{3, 0};
const int kEntries = 10000;

// The i-th day from 1 January 1990 on: 10,000 days reach into 2017.
void Day(int i, int& year, int& month, int& day) {
    year = 1990;
    month = 1;
    day = 1 + i;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (true) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int length = kDays[month - 1] + (month == 2 && leap);
        if (day <= length)
            return;
        day -= length;
        if (++month == 13) {
            month = 1;
            ++year;
        }
    }
}

std::string Text(int i) {
    return "Entry " + std::to_string(i) + ": " + std::string(300, 'a' + i % 26) + " \\u03a9";
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

char Date[32];
const char* DateText(int i, const char* format) {
    int year, month, day;
    Day(i, year, month, day);
    std::snprintf(Date, sizeof Date, format, year, month, day);
    return Date;
}

size_t PlainRead(const fs::path& path) {
    size_t total = 0;
    const auto add = [&](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        total += std::string(std::istreambuf_iterator<char>(in), {}).size();
    };
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                add(entry.path());
    } else {
        add(path);
    }
    return total;
}

} // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / "tamsel-import-bench";
    fs::remove_all(root);
    std::string dayOne = R"({"metadata": {"version": "1.0"}, "entries": [)";
    std::string mini = R"({"entries": {)";
    std::vector<std::string> months(12 * 30);
    for (int i = 0; i < kEntries; ++i) {
        const std::string text = Text(i);
        dayOne += std::string(i ? "," : "") + R"({"creationDate": ")" +
                  DateText(i, "%04d-%02d-%02dT12:00:00Z") +
                  R"(", "timeZone": "Europe/Berlin", "text": ")" + text + "\"}";
        mini += std::string(i ? "," : "") + "\"" + DateText(i, "%04d-%02d-%02d") +
                R"(": {"title": "Title", "text": ")" + text + "\"}";
        Write(root / "texts" / (std::string(DateText(i, "%04d-%02d-%02d")) + ".txt"), text);
        int year, month, day;
        Day(i, year, month, day);
        if (day == 1 || i == 0)
            Write(root / "rednotebook" / DateText(i, "%04d-%02d.txt"), "");
        std::ofstream(root / "rednotebook" / DateText(i, "%04d-%02d.txt"),
                      std::ios::binary | std::ios::app)
            << day << ": {text: \"" << text << "\"}\n";
    }
    Write(root / "dayone.json", dayOne + "]}");
    Write(root / "mini.json", mini + "}}");
    {
        const std::string zip = (root / "dayone.zip").string();
        zipFile archive = zipOpen64(zip.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info{};
        zipOpenNewFileInZip64(archive, "Journal.json", &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
        const std::string json = dayOne + "]}";
        zipWriteInFileInZip(archive, json.data(), static_cast<unsigned>(json.size()));
        zipCloseFileInZip(archive);
        zipClose(archive, nullptr);
    }
    std::printf("%-22s %10s %12s %12s\n", "format", "MB", "import ms", "plain read ms");
    for (const char* name : {"dayone.json", "dayone.zip", "mini.json", "rednotebook", "texts"}) {
        const fs::path path = root / name;
        size_t bytes = 0;
        // Read once untimed, so that both start from the file cache.
        bytes = PlainRead(path);
        const double plain = MedianSeconds(kRounds, [&] { bytes = PlainRead(path); });
        int imported = 0;
        const double seconds = MedianSeconds(kRounds, [&] {
            ZoneInfoFiles zones;
            ImportedDays days;
            std::string error;
            if (!ReadImport(path.string(), zones, days, error)) {
                std::fprintf(stderr, "%s: %s\n", name, error.c_str());
                std::exit(1);
            }
            CDiaryData diary;
            diary.ResetEntries();
            ImportPlan plan;
            PlanImport(diary, days, plan);
            ApplyImport(diary, plan);
            imported = plan.newDays;
        });
        std::printf("%-22s %10.1f %12.1f %12.1f   (%d days)\n", name, bytes / 1e6, seconds * 1e3,
                    plain * 1e3, imported);
    }
    fs::remove_all(root);
    return 0;
}
