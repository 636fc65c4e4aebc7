// Who may change the settings, and whether a file that settings are taken
// from (a prepared Options.ini) is one that only they may change: the
// service takes its addresses and folders from the settings, so a file that
// someone else may change would hand the service to them.
#pragma once

#include <optional>
#include <string>

namespace zsr::platform {

// Whether this process may change the settings file at `settingsPath`: on
// Windows an administrator with elevated rights (the local system among
// them); on POSIX root, or a member of the group of the settings file (a
// link at `settingsPath` followed one level, as the writer does; where there
// is no file yet, the group of its folder).
bool MayChangeSettings(const std::string& settingsPath);

// Why someone other than the administrators may change the file at `path`
// or its folder (a link at `path`: also the file it leads to and that
// file's folder); nothing when only they may, or when there is nothing at
// `path` to judge. The administrators: on Windows the local system, the
// Administrators group, TrustedInstaller and this process's user; on POSIX
// root, this process's user and the group of the settings file at
// `settingsPath`, who may change the settings anyway.
std::optional<std::string> OthersMayChange(const std::string& path, const std::string& settingsPath);

}  // namespace zsr::platform
