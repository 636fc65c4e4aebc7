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
    // Archived files older than this many days are removed; 0 keeps them for ever.
    int32_t KeepArchivedDays = 0;
};

// What a fetched file's size is held against: the list's size text.
enum class SizeCheck : int32_t {
    None = 0,    // not compared
    Warn = 1,    // kept and confirmed, the difference reported
    Refuse = 2,  // a failed fetch: removed, not confirmed, the direction paused
};

struct DownloadSettings : DirectionSettings {
    SizeCheck CheckSize = SizeCheck::Warn;
    // The list and the fetch go through the direction's proxy too, as the
    // confirmation always does.
    bool ProxyForAll = false;
};

// Bounds of the three logs; MaxSizeMB 0 lets them grow.
struct LogsSettings {
    int32_t MaxSizeMB = 0;
    int32_t Keep = 5;
};

// Where the service writes its metrics for a textfile collector; empty for nowhere.
struct MonitorSettings {
    std::string TextfileFolder;
};

// The window writes Page and the two directions' keys; the other keys are
// read by the service and written only by /set and the installers, and an
// Apply keeps whatever stands in the file for them.
struct Settings {
    int32_t Page = 0;
    UploadSettings Upload;
    DownloadSettings Download;
    LogsSettings Logs;
    MonitorSettings Monitor;
};

// The largest settings file that is read: a real one holds a few hundred
// bytes, and anything at the name that could grow without end is cut short.
constexpr uint64_t kSettingsFileLimit = 1024 * 1024;

// The settings and how their file stood.
struct SettingsFileRead {
    Settings settings;
    // Why a file that is there was not read ("not a regular file", or the
    // system's reason); empty when it was read or is missing.
    std::string whyIgnored;
    // The system refuses this user the file: the defaults stand in for
    // values the user may not see, not for a missing file.
    bool refused = false;
};

// Reads every key with its default; never fails. A file that is there but is
// not read (not a regular file, larger than kSettingsFileLimit, a link to a
// link, unreadable) behaves as a missing one.
SettingsFileRead ReadSettingsFile(const std::string& path);

// ReadSettingsFile's settings; `whyIgnored`, when given, gets its reason.
Settings ReadSettings(const std::string& path, std::string* whyIgnored = nullptr);

// Writes the keys the window writes, in their fixed order, the passwords
// protected; on Windows the file admits only the system and the
// administrators (platform::FileRights::AdministratorsOnly). Throws zsr::Error("Unable to write to <path>") at the first key
// that cannot be written; earlier keys stay written.
void WriteSettings(const std::string& path, const Settings& settings, bool writeHeadquartersId);

}  // namespace zsr
