// Single keys of Options.ini, written by /set and the installers: only the
// keys given change, every other line of the file stays as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zsr {

struct SettingKey {
    std::string section;
    std::string key;
    std::string value;
    // A proxy password in its plain form, stored protected.
    bool password = false;
};

// The sections whose proxy password is written protected, and so checked in
// a prepared file.
inline constexpr std::string_view kPasswordSections[] = {"Upload", "Download"};

// Writes the keys through the writer Apply uses (a flushed temporary file and
// a rename, the settings file's rights). `prepared`, when given, is a whole
// settings file that takes the place of the file's lines before the keys go
// on it; its plain proxy passwords are stored protected, and its other keys,
// known or not, stay. Every password is protected before anything is
// written: when one cannot be, or the file cannot be read or replaced,
// throws zsr::Error("Unable to write to <path>") and the file is as it was.
void WriteSettingKeys(const std::string& path, const std::vector<SettingKey>& keys,
    const std::optional<std::string>& prepared = std::nullopt);

// The sections of `prepared` whose proxy password is protected but does not
// open on this machine (protected on another one, or changed).
std::vector<std::string> PasswordsThatDoNotOpen(std::string_view prepared);

}  // namespace zsr
