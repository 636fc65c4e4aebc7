// The settings record of Options.ini and its reader and writer. Both programs
// read it; only the configuration window writes it.
#pragma once

#include <cstdint>
#include <string>

namespace zsr {

struct DirectionSettings {
    std::string Root;
    std::string Php;
    bool disable = false;
    bool EnableProxy = false;
    std::string ProxyServer;
    int32_t ProxyPort = 0;
    std::string ProxyUsername;
    std::string ProxyPassword;  // plain form; protected only in the file
};

struct UploadSettings : DirectionSettings {
    std::string Format = "*.txt";
    std::string idHeadquarters = "0";
};

struct Settings {
    int32_t Page = 0;
    UploadSettings Upload;
    DirectionSettings Download;
};

// Reads every key with its default; never fails.
Settings ReadSettings(const std::string& path);

// Writes the keys the window writes, in their fixed order, the passwords
// protected. Throws zsr::Error("Unable to write to <path>") at the first key
// that cannot be written; earlier keys stay written.
void WriteSettings(const std::string& path, const Settings& settings, bool writeHeadquartersId);

}  // namespace zsr
