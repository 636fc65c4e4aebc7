// WriteSettingKeys: a prepared file or the file as it stands, the given keys
// written into it, the passwords protected first.
#include "common/settings/SettingKeys.h"

#include "common/settings/IniDocument.h"
#include "common/settings/ProtectedText.h"
#include "common/settings/SettingsWriter.h"
#include "platform/safe_file.h"

namespace zsr {
namespace {

// Applies a list of keys to a settings file, or to a prepared text that takes its place, and
// replaces the file in one commit at the end. Until that commit all changes live in memory, so
// each failure before it leaves the disk file's content alone. PasswordsThatDoNotOpen only
// inspects a prepared text and changes nothing.
constexpr std::string_view kPasswordKey = "ProxyPassword";

// A prepared file's plain passwords take their protected form; nothing when
// the system refuses to protect one.
bool ProtectPlainPasswords(IniDocument& file)
{
    for (const std::string_view section : kPasswordSections) {
        const auto stored = file.Value(section, kPasswordKey);
        // Sealing a marked value again would make one opening yield the marked text instead of the
        // password.
        if (!stored || stored->empty() || IsProtectedPasswordText(*stored))
            continue;
        const auto protectedText = ProtectPasswordText(*stored);
        if (!protectedText)
            return false;
        file.SetValue(section, kPasswordKey, *protectedText);
    }
    return true;
}

}  // namespace

void WriteSettingKeys(const std::string& path, const std::vector<SettingKey>& keys, const std::optional<std::string>& prepared)
{
    const Error failure("Unable to write to " + path);
    std::optional<IniDocument> file;
    if (prepared) {
        file = IniDocument(*prepared);
        if (!ProtectPlainPasswords(*file))
            throw failure;
    } else {
        std::string ignored;
        file = LoadSettingsDocument(path, ignored);
        if (!file)
            throw failure;
    }
    // The writer keeps a reference to the path, not a copy, so the path must outlive it.
    SettingsWriter writer(path, std::move(*file));
    for (const SettingKey& key : keys) {
        if (!key.password) {
            writer.Write(key.section, key.key, key.value);
            continue;
        }
        // Not done through WritePassword, which commits the earlier keys before it throws; here a
        // refused password must leave the file without any of them.
        const auto stored = ProtectPasswordText(key.value);
        if (!stored)
            throw failure;
        writer.Write(key.section, key.key, *stored);
    }
    platform::RemoveLeftoverTemporaries(path);
    writer.Commit();
}

std::vector<std::string> PasswordsThatDoNotOpen(std::string_view prepared)
{
    const IniDocument file(prepared);
    std::vector<std::string> sections;
    for (const std::string_view section : kPasswordSections) {
        const auto stored = file.Value(section, kPasswordKey);
        // A missing key or a plain password is not reported, since a plain value opens as itself.
        if (stored && !OpenPasswordText(*stored))
            sections.emplace_back(section);
    }
    return sections;
}

}  // namespace zsr
