// Loading the settings file for a change, and replacing it whole.
#include "common/settings/SettingsWriter.h"

#include "common/settings/ProtectedText.h"
#include "common/settings/Settings.h"
#include "platform/safe_file.h"

namespace zsr {

// Loads the settings file into an IniDocument and later replaces it whole with the edited lines.
// The load result steers the callers: an empty document means there are no lines to keep and
// writing may go on, while nothing means that lines exist but could not be read, so writers must
// stop.
std::optional<IniDocument> LoadSettingsDocument(const std::string& path, std::string& whyIgnored, bool* refused)
{
    std::string bytes;
    const platform::FileResult result = platform::ReadSmallFile(path, bytes, kSettingsFileLimit);
    whyIgnored.clear();
    if (refused)
        *refused = result.status == platform::FileStatus::Refused;
    switch (result.status) {
    case platform::FileStatus::Ok: return IniDocument(bytes);
    case platform::FileStatus::Missing: return IniDocument();
    case platform::FileStatus::NotRegular: whyIgnored = "not a regular file"; return IniDocument();
    case platform::FileStatus::TooLarge:
        whyIgnored = "larger than " + std::to_string(kSettingsFileLimit) + " bytes";
        return IniDocument();
    case platform::FileStatus::LinkToLink: whyIgnored = "a link to another link"; return IniDocument();
    // A refused file ends here too, with the system's own reason.
    default: whyIgnored = result.systemText; return std::nullopt;
    }
}

void SettingsWriter::WritePassword(std::string_view section, std::string_view password)
{
    const auto stored = ProtectPasswordText(password);
    if (!stored) {
        // Saves the keys set before this one; if this commit fails, it throws the same error
        // itself.
        Commit();
        throw Failure();
    }
    Write(section, "ProxyPassword", *stored);
}

void SettingsWriter::Commit()
{
    // Each status other than Ok counts as a failed write.
    if (platform::ReplaceWholeFile(m_path, m_file.Bytes(), platform::FileRights::AdministratorsOnly).status
        != platform::FileStatus::Ok)
        throw Failure();
}

}  // namespace zsr
