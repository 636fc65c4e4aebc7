// The names of the settings that /set takes and the installers pass on to
// it: each name, the keys of Options.ini it writes and how its value is
// checked. One table, so the command line, the Windows Installer package's
// properties and the setup's switches are the same names.
#pragma once

#include <string_view>

namespace zsr::config {

enum class NameKind {
    Text,             // written as it stands
    Address,          // begins with http:// or https://
    Switch,           // 0 or 1, written as it stands
    DirectionSwitch,  // 0 or 1; 1 writes disable=0, 0 writes disable=1
    SizeCheck,        // 0, 1 or 2
    Count,            // a whole number from 0 on
    Proxy,            // host:port, the server into `key`, the port into ProxyPort; empty clears both
    Password,         // stored protected; "-" reads it from standard input
    ConfigFile,       // a prepared Options.ini taken whole before the other names
};

struct SettingName {
    std::string_view name;
    NameKind kind;
    std::string_view section;
    std::string_view key;
};

inline constexpr SettingName kSettingNames[] = {
    {"UPLOADURL", NameKind::Address, "Upload", "Php"},
    {"DOWNLOADURL", NameKind::Address, "Download", "Php"},
    {"UPLOADDIR", NameKind::Text, "Upload", "Root"},
    {"DOWNLOADDIR", NameKind::Text, "Download", "Root"},
    {"FILEMASK", NameKind::Text, "Upload", "Format"},
    {"SITEID", NameKind::Text, "Upload", "idHeadquarters"},
    {"UPLOAD", NameKind::DirectionSwitch, "Upload", "disable"},
    {"DOWNLOAD", NameKind::DirectionSwitch, "Download", "disable"},
    {"UPLOADPROXY", NameKind::Proxy, "Upload", "ProxyServer"},
    {"UPLOADPROXYAUTH", NameKind::Switch, "Upload", "EnableProxy"},
    {"UPLOADPROXYUSER", NameKind::Text, "Upload", "ProxyUsername"},
    {"UPLOADPROXYPASSWORD", NameKind::Password, "Upload", "ProxyPassword"},
    {"DOWNLOADPROXY", NameKind::Proxy, "Download", "ProxyServer"},
    {"DOWNLOADPROXYAUTH", NameKind::Switch, "Download", "EnableProxy"},
    {"DOWNLOADPROXYUSER", NameKind::Text, "Download", "ProxyUsername"},
    {"DOWNLOADPROXYPASSWORD", NameKind::Password, "Download", "ProxyPassword"},
    {"TEXTFILEFOLDER", NameKind::Text, "Monitor", "TextfileFolder"},
    {"CHECKSIZE", NameKind::SizeCheck, "Download", "CheckSize"},
    {"DOWNLOADPROXYFORALL", NameKind::Switch, "Download", "ProxyForAll"},
    {"LOGMAXSIZEMB", NameKind::Count, "Logs", "MaxSizeMB"},
    {"LOGKEEP", NameKind::Count, "Logs", "Keep"},
    {"KEEPARCHIVEDDAYS", NameKind::Count, "Upload", "KeepArchivedDays"},
    {"CONFIGFILE", NameKind::ConfigFile, "", ""},
};

// The entry of a name, in any letter case; nothing for a name not known.
const SettingName* FindSettingName(std::string_view name);

}  // namespace zsr::config
