// /set: who may, the names and values checked, CONFIGFILE read and judged,
// then one write.
#include "config/SetCommand.h"

#include <optional>
#include <set>
#include <sstream>
#include <variant>

#include "base/Error.h"
#include "base/Text.h"
#include "common/settings/Settings.h"
#include "config/LangStrings.h"
#include "config/SettingNames.h"
#include "config/SettingValues.h"
#include "platform/paths.h"
#include "platform/safe_file.h"
#include "platform/settings_access.h"

namespace zsr::config {
namespace {

constexpr char kUsage[] = "Usage: ZOFASentrelConfig /set NAME=VALUE ...\n";
constexpr char kNothingWritten[] = "Nothing was written.\n";
constexpr std::string_view kReadFromInput = "-";

// What the arguments ask for once every one of them is checked.
struct Request {
    // Kept in the order of the arguments; one name can add two keys, as a proxy does.
    std::vector<SettingKey> keys;
    // Unset when CONFIGFILE is not given, which keeps an empty prepared file distinct from none.
    std::optional<std::string> prepared;  // CONFIGFILE's bytes
    std::vector<std::string> refusals;    // "NAME: why"
};

// The reason a prepared file's read gives, or nothing when it was read.
std::optional<std::string> ReadFailure(const platform::FileResult& result, const std::string& path)
{
    switch (result.status) {
    case platform::FileStatus::Ok: return std::nullopt;
    case platform::FileStatus::Missing: return "there is no file " + path;
    case platform::FileStatus::NotRegular: return path + " is not a regular file";
    case platform::FileStatus::TooLarge: return path + " is larger than " + std::to_string(kSettingsFileLimit) + " bytes";
    case platform::FileStatus::LinkToLink: return path + " is a link to another link";
    default: return path + " cannot be read: " + result.systemText;
    }
}

// CONFIGFILE's bytes (empty unless `read`), or why it is refused.
std::variant<std::string, Refusal> ReadPreparedFile(const std::string& path, const std::string& settingsPath, bool read)
{
    // Comes before the `read` test, so a check that reads no files still refuses a relative path.
    if (!platform::IsFullPath(path))
        return Refusal {"not a full path"};
    if (!read)
        return std::string();
    // Judged before the bytes are read, so the content of a file that others may change is never
    // looked at.
    if (const auto why = platform::OthersMayChange(path, settingsPath))
        return Refusal {"users other than the administrators may change it: " + *why};
    std::string bytes;
    if (const auto failure = ReadFailure(platform::ReadSmallFile(path, bytes, kSettingsFileLimit), path))
        return Refusal {*failure};
    const std::vector<std::string> unopened = PasswordsThatDoNotOpen(bytes);
    // Only the first section is named, even when several passwords do not open.
    if (!unopened.empty())
        return Refusal {"the proxy password of [" + unopened.front() + "] was protected on another machine and cannot be read here"};
    return bytes;
}

// The password's line from standard input, without its line end.
std::optional<std::string> NextInputLine(std::istream& input)
{
    std::string line;
    // Fails only when the input has ended or cannot be read; a blank line succeeds and gives an
    // empty password.
    if (!std::getline(input, line))
        return std::nullopt;
    // getline removes the LF alone. Input with CR LF line ends would leave a CR on the password,
    // and KeysOfValue would then refuse it for holding a line break.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Every argument checked; a prepared file is read only when `readFiles`.
Request CheckArguments(const std::vector<std::string>& arguments, const SetCommandParts& parts, bool readFiles)
{
    Request request;
    std::set<std::string_view> given;
    // A refused argument does not end the loop, so one run reports what is wrong with all of them.
    for (const std::string& argument : arguments) {
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) {
            request.refusals.push_back(argument + ": not NAME=VALUE");
            continue;
        }
        const std::string label = argument.substr(0, equals);
        std::string value = argument.substr(equals + 1);
        const SettingName* name = FindSettingName(label);
        if (!name) {
            request.refusals.push_back(label + ": not a setting name");
            continue;
        }
        // The table's spelling is what is remembered, so "siteid=1" and "SITEID=2" count as the
        // same name. This stands before the password step so that a repeated name takes no line
        // from the input, which would shift the passwords of the names after it.
        if (!given.insert(name->name).second) {
            request.refusals.push_back(label + ": given more than once");
            continue;
        }
        // Only a password treats "-" this way; for a text setting it is the value itself. Each "-"
        // takes the next line, so the lines must follow the order of the arguments.
        if (name->kind == NameKind::Password && value == kReadFromInput) {
            const auto line = NextInputLine(parts.passwords);
            if (!line) {
                request.refusals.push_back(label + ": no line left on standard input for it");
                continue;
            }
            value = *line;
        }
        // The file goes into `prepared` and adds no key of its own, wherever CONFIGFILE stands
        // among the arguments.
        if (name->kind == NameKind::ConfigFile) {
            auto prepared = ReadPreparedFile(value, parts.settingsPath, readFiles);
            if (auto* refusal = std::get_if<Refusal>(&prepared))
                request.refusals.push_back(label + ": " + refusal->why);
            else
                request.prepared = std::move(std::get<std::string>(prepared));
            continue;
        }
        auto keys = KeysOfValue(*name, value);
        if (auto* refusal = std::get_if<Refusal>(&keys)) {
            request.refusals.push_back(label + ": " + refusal->why);
            continue;
        }
        for (SettingKey& key : std::get<std::vector<SettingKey>>(keys))
            request.keys.push_back(std::move(key));
    }
    return request;
}

}  // namespace

bool IsSetCommand(std::string_view firstArgument) { return EqualsIgnoringCase(firstArgument, "/set"); }

std::vector<std::string> RefusedNamesAndValues(const std::vector<std::string>& arguments)
{
    std::istringstream noInput;
    // With `readFiles` false the settings path is not used, so it may be empty. The empty stream
    // leaves standard input untouched, and a password given as "-" is refused here for want of a
    // line.
    return CheckArguments(arguments, {std::string(), noInput, [](const std::string&) {}}, false).refusals;
}

int RunSetCommand(const std::vector<std::string>& arguments, const SetCommandParts& parts)
{
    if (arguments.empty()) {
        parts.write(kUsage);
        return kSetRefused;
    }
    // The right to write is tested before the arguments, so a user without it causes no prepared
    // file to be read and no password line to be taken.
    if (!platform::MayChangeSettings(parts.settingsPath)) {
        parts.write(std::string(kSettingsNeedAdministrator) + "\n");
        return kSetNotWritten;
    }
    const Request request = CheckArguments(arguments, parts, true);
    // One refusal is enough to stop the whole command, including the names that passed.
    if (!request.refusals.empty()) {
        for (const std::string& refusal : request.refusals)
            parts.write(refusal + "\n");
        parts.write(kNothingWritten);
        return kSetRefused;
    }
    // A failed write arrives as an Error exception; its text goes to the caller and becomes an
    // exit code. Other exception types pass through.
    try {
        WriteSettingKeys(parts.settingsPath, request.keys, request.prepared);
    } catch (const Error& failure) {
        parts.write(std::string(failure.what()) + "\n");
        return kSetNotWritten;
    }
    return kSetWritten;
}

}  // namespace zsr::config
