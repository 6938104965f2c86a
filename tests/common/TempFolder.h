// A fresh empty folder for a test's files, removed again with all it holds
// by its owner: the native and the Windows tests take the same one. Paths
// are UTF-8, as the program's are, with the system's own separator.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

class TempFolder {
public:
    TempFolder() {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        // Test programs run side by side: a name taken by another is left to it.
        std::random_device random;
        for (int tries = 0; tries < 100 && m_path.empty(); ++tries) {
            const fs::path path = base / ("diarytest-" + std::to_string(random()));
            if (fs::create_directory(path, error))
                m_path = path.u8string();
        }
        if (m_path.empty())
            ADD_FAILURE() << "no folder could be made in " << base.u8string();
    }
    ~TempFolder() {
        if (!m_path.empty())
            RemoveTree(std::filesystem::u8path(m_path));
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of a name inside it, which may hold folders of its own.
    std::string File(const std::string& name) const {
        return m_path + static_cast<char>(std::filesystem::path::preferred_separator) + name;
    }
    // A folder made inside it, by its path, which may be longer than MAX_PATH.
    std::string Folder(const std::string& name) const {
        const std::string path = File(name);
#ifdef _WIN32
        CreateDirectoryW(std::filesystem::u8path(path).c_str(), nullptr);
#else
        std::error_code error;
        std::filesystem::create_directory(path, error);
#endif
        return path;
    }
    // Writes the bytes to the name, making its folders; the file's path. On
    // Windows the standard library's calls take no path beyond MAX_PATH.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = File(name);
        const std::filesystem::path file = std::filesystem::u8path(path);
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        std::ofstream(file, std::ios::binary) << bytes;
        return path;
    }

private:
#ifdef _WIN32
    // The standard library under MinGW stops at a path beyond MAX_PATH, and
    // the tests make such paths; Win32's own calls go on. Windows deletes
    // no read-only file.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring path = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(path);
                } else {
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
#else
    static void RemoveTree(const std::filesystem::path& folder) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
#endif

    std::string m_path;
};
