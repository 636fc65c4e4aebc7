// What the end-to-end tests of the service program share: a program folder
// with its copy of the program, upload and download folders, and Options.ini.
#pragma once

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/integration/service/ServiceProcess.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

struct ServiceFolders {
    TempDir program;
    TempDir upload;
    TempDir download;
    ServiceProcess service {program.Folder()};

    void WriteOptions(const std::string& text) const { WriteFileBytes(program.File("Options.ini"), text); }
    std::string Log(const std::string& name) const { return program.File(name); }
    std::string Archive() const { return upload.Folder() + "UsedFiles/"; }
};

// Today's local date as the archive names begin: "yyyymmdd".
inline std::string TodayStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

inline bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// Puts a file into the demo download script's outbox/, which it publishes.
inline void Publish(const std::string& dataFolder, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(dataFolder + "outbox");
    WriteFileBytes(dataFolder + "outbox/" + name, bytes);
}

// Names of the regular files in a folder (not in sub-folders).
inline std::vector<std::string> FileNames(const std::string& folder) { return RegularFileNames(folder); }

}  // namespace zsr::test
