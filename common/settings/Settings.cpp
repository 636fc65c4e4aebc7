// ReadSettings and WriteSettings: the keys of Options.ini, their defaults and
// the order in which the window writes them.
#include "common/settings/Settings.h"

#include <optional>

#include "base/Error.h"
#include "common/settings/IniDocument.h"
#include "common/settings/ProfileNumber.h"
#include "common/settings/ProtectedText.h"
#include "common/settings/SettingsWriter.h"
#include "platform/safe_file.h"

namespace zsr {
namespace {

// Maps the sections and keys of the settings file to the Settings record and back. Reading loads
// the file into an IniDocument and asks it for one key after another, each with its own default.
// Writing loads the file again, sets the window's keys in a SettingsWriter and commits once at the
// end, so that lines for other keys survive. The reader covers more keys than the writer, and
// passwords are plain in the record but protected in the file.
constexpr std::string_view kZsr = "ZSR";
constexpr std::string_view kUpload = "Upload";
constexpr std::string_view kDownload = "Download";
constexpr std::string_view kLogs = "Logs";
constexpr std::string_view kMonitor = "Monitor";

// The default stands in only for a missing section or key: "Format=" with nothing after it reads
// as empty, not as "*.txt".
std::string Text(const IniDocument& file, std::string_view section, std::string_view key, std::string_view defaultValue)
{
    return file.Value(section, key).value_or(std::string(defaultValue));
}

// Reads the keys that both directions share; ReadSettingsFile adds those of one direction only.
void ReadDirection(const IniDocument& file, std::string_view section, DirectionSettings& direction)
{
    direction.Root = Text(file, section, "Root", "");
    direction.Php = Text(file, section, "Php", "");
    direction.disable = ProfileBoolean(file.Value(section, "disable"), false);
    direction.EnableProxy = ProfileBoolean(file.Value(section, "EnableProxy"), false);
    direction.ProxyServer = Text(file, section, "ProxyServer", "");
    direction.ProxyPort = ProfileInteger(file.Value(section, "ProxyPort"), 0);
    direction.ProxyUsername = Text(file, section, "ProxyUsername", "");
    // A protected password that does not open becomes empty here, so the record cannot tell it
    // from one that was never set.
    direction.ProxyPassword = UnprotectPasswordText(Text(file, section, "ProxyPassword", ""));
}

// A value other than the three known ones keeps the default, which warns.
SizeCheck ReadSizeCheck(const std::optional<std::string>& value)
{
    // Missing or unparsable text already becomes Warn here; the range check below catches numbers
    // such as 3 or -1 before the cast.
    const int32_t number = ProfileInteger(value, static_cast<int32_t>(SizeCheck::Warn));
    if (number < static_cast<int32_t>(SizeCheck::None) || number > static_cast<int32_t>(SizeCheck::Refuse))
        return SizeCheck::Warn;
    return static_cast<SizeCheck>(number);
}

// The password goes last: if it cannot be protected, WritePassword commits the keys set so far,
// these four included, and throws.
void WriteProxy(SettingsWriter& writer, std::string_view section, const DirectionSettings& direction)
{
    writer.Write(section, "EnableProxy", ProfileBooleanText(direction.EnableProxy));
    writer.Write(section, "ProxyServer", direction.ProxyServer);
    writer.Write(section, "ProxyPort", ProfileIntegerText(direction.ProxyPort));
    writer.Write(section, "ProxyUsername", direction.ProxyUsername);
    writer.WritePassword(section, direction.ProxyPassword);
}

}  // namespace

SettingsFileRead ReadSettingsFile(const std::string& path)
{
    SettingsFileRead read;
    // No document (the file exists but could not be read) is treated like an empty one, so each
    // key below takes its default. The reason and the refusal flag are already in the result by
    // then.
    const IniDocument file = LoadSettingsDocument(path, read.whyIgnored, &read.refused).value_or(IniDocument());
    Settings& settings = read.settings;
    settings.Page = ProfileInteger(file.Value(kZsr, "Page"), 0);
    ReadDirection(file, kUpload, settings.Upload);
    settings.Upload.Format = Text(file, kUpload, "Format", "*.txt");
    settings.Upload.idHeadquarters = Text(file, kUpload, "idHeadquarters", "0");
    settings.Upload.KeepArchivedDays = ProfileInteger(file.Value(kUpload, "KeepArchivedDays"), 0);
    ReadDirection(file, kDownload, settings.Download);
    settings.Download.CheckSize = ReadSizeCheck(file.Value(kDownload, "CheckSize"));
    settings.Download.ProxyForAll = ProfileBoolean(file.Value(kDownload, "ProxyForAll"), false);
    settings.Logs.MaxSizeMB = ProfileInteger(file.Value(kLogs, "MaxSizeMB"), 0);
    // The defaults given here repeat the member initialisers in Settings.h; change both together,
    // or a missing key will differ from a fresh record.
    settings.Logs.Keep = ProfileInteger(file.Value(kLogs, "Keep"), 5);
    settings.Monitor.TextfileFolder = Text(file, kMonitor, "TextfileFolder", "");
    return read;
}

Settings ReadSettings(const std::string& path, std::string* whyIgnored)
{
    SettingsFileRead read = ReadSettingsFile(path);
    // Assigned even when the reason is empty, so text left from an earlier call does not linger.
    if (whyIgnored)
        *whyIgnored = read.whyIgnored;
    return read.settings;
}

void WriteSettings(const std::string& path, const Settings& settings, bool writeHeadquartersId)
{
    // A file that exists but cannot be read cannot keep its other lines:
    // the first key already fails. A pipe or an oversized file is replaced.
    std::string ignored;
    std::optional<IniDocument> file = LoadSettingsDocument(path, ignored);
    if (!file)
        throw Error("Unable to write to " + path);
    // Takes over the loaded lines; from here on the keys are set in memory, and the disk file gets
    // them through Commit.
    SettingsWriter writer(path, std::move(*file));
    platform::RemoveLeftoverTemporaries(path);

    writer.Write(kZsr, "Page", ProfileIntegerText(settings.Page));

    const UploadSettings& upload = settings.Upload;
    writer.Write(kUpload, "Root", upload.Root);
    writer.Write(kUpload, "Php", upload.Php);
    writer.Write(kUpload, "Format", upload.Format);
    // When this is skipped, the id in the file stays as it stands.
    if (writeHeadquartersId)
        writer.Write(kUpload, "idHeadquarters", upload.idHeadquarters);
    WriteProxy(writer, kUpload, upload);

    // Viewed as the shared base, since CheckSize and ProxyForAll are not written here.
    const DirectionSettings& download = settings.Download;
    writer.Write(kDownload, "Root", download.Root);
    writer.Write(kDownload, "Php", download.Php);
    // If this password is refused, the Upload keys are committed along with the Download keys
    // before it.
    WriteProxy(writer, kDownload, download);

    writer.Commit();
}

}  // namespace zsr
