// Feeds arbitrary bytes, as a file, to the ZIP reader: it never crashes,
// overruns or hangs, and every file it gives has a name inside the folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/exchange/ImportFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/zip-fuzz-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return 0;
    const bool written = write(descriptor, data, size) == static_cast<ssize_t>(size);
    close(descriptor);
    std::vector<ImportFile> files;
    std::string error;
    if (written)
        ReadZipFiles(
            path, [](const std::string&) { return true; }, files, error);
    unlink(path);
    for (const ImportFile& file : files) {
        if (file.name.empty() || file.name[0] == '/' || file.name.find("..") == 0)
            std::abort();
    }
    return 0;
}
