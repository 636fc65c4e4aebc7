// ReadSettings and WriteSettings: the keys of Options.ini, their defaults and
// the order in which the window writes them.
#include "common/settings/Settings.h"

#include <optional>

#include "base/Error.h"
#include "common/settings/IniDocument.h"
#include "common/settings/ProfileNumber.h"
#include "common/settings/ProtectedText.h"
#include "platform/safe_file.h"

namespace zsr {
namespace {

constexpr std::string_view kZsr = "ZSR";
constexpr std::string_view kUpload = "Upload";
constexpr std::string_view kDownload = "Download";
constexpr std::string_view kLogs = "Logs";
constexpr std::string_view kMonitor = "Monitor";

// The file as it stands: empty when missing or when something that is no
// settings file stands there (`whyIgnored` says what); nothing when it exists
// but cannot be read, so its lines cannot be kept.
std::optional<IniDocument> LoadDocument(const std::string& path, std::string& whyIgnored, bool* refused = nullptr)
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
    default: whyIgnored = result.systemText; return std::nullopt;
    }
}

std::string Text(const IniDocument& file, std::string_view section, std::string_view key, std::string_view defaultValue)
{
    return file.Value(section, key).value_or(std::string(defaultValue));
}

void ReadDirection(const IniDocument& file, std::string_view section, DirectionSettings& direction)
{
    direction.Root = Text(file, section, "Root", "");
    direction.Php = Text(file, section, "Php", "");
    direction.disable = ProfileBoolean(file.Value(section, "disable"), false);
    direction.EnableProxy = ProfileBoolean(file.Value(section, "EnableProxy"), false);
    direction.ProxyServer = Text(file, section, "ProxyServer", "");
    direction.ProxyPort = ProfileInteger(file.Value(section, "ProxyPort"), 0);
    direction.ProxyUsername = Text(file, section, "ProxyUsername", "");
    direction.ProxyPassword = UnprotectPasswordText(Text(file, section, "ProxyPassword", ""));
}

// A value other than the three known ones keeps the default, which warns.
SizeCheck ReadSizeCheck(const std::optional<std::string>& value)
{
    const int32_t number = ProfileInteger(value, static_cast<int32_t>(SizeCheck::Warn));
    if (number < static_cast<int32_t>(SizeCheck::None) || number > static_cast<int32_t>(SizeCheck::Refuse))
        return SizeCheck::Warn;
    return static_cast<SizeCheck>(number);
}

// Writes the keys into the held file, one after another; the file on disk
// changes only through Commit, as a whole.
class SettingsWriter {
public:
    SettingsWriter(const std::string& path, IniDocument file) : m_path(path), m_file(std::move(file)) {}

    void Write(std::string_view section, std::string_view key, std::string_view value) { m_file.SetValue(section, key, value); }

    // A password the system will not protect is not written in the clear:
    // the keys before it reach the file, then writing stops there.
    void WritePassword(std::string_view section, std::string_view password)
    {
        const auto stored = ProtectPasswordText(password);
        if (!stored) {
            Commit();
            throw Failure();
        }
        Write(section, "ProxyPassword", *stored);
    }

    void WriteProxy(std::string_view section, const DirectionSettings& direction)
    {
        Write(section, "EnableProxy", ProfileBooleanText(direction.EnableProxy));
        Write(section, "ProxyServer", direction.ProxyServer);
        Write(section, "ProxyPort", ProfileIntegerText(direction.ProxyPort));
        Write(section, "ProxyUsername", direction.ProxyUsername);
        WritePassword(section, direction.ProxyPassword);
    }

    // Flushed to disk and put in place by a rename: a crash leaves the old
    // file or the new one, never a torn one.
    void Commit()
    {
        if (platform::ReplaceWholeFile(m_path, m_file.Bytes(), platform::FileRights::AdministratorsOnly).status
            != platform::FileStatus::Ok)
            throw Failure();
    }

    Error Failure() const { return Error("Unable to write to " + m_path); }

private:
    const std::string& m_path;
    IniDocument m_file;
};

}  // namespace

SettingsFileRead ReadSettingsFile(const std::string& path)
{
    SettingsFileRead read;
    const IniDocument file = LoadDocument(path, read.whyIgnored, &read.refused).value_or(IniDocument());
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
    settings.Logs.Keep = ProfileInteger(file.Value(kLogs, "Keep"), 5);
    settings.Monitor.TextfileFolder = Text(file, kMonitor, "TextfileFolder", "");
    return read;
}

Settings ReadSettings(const std::string& path, std::string* whyIgnored)
{
    SettingsFileRead read = ReadSettingsFile(path);
    if (whyIgnored)
        *whyIgnored = read.whyIgnored;
    return read.settings;
}

void WriteSettings(const std::string& path, const Settings& settings, bool writeHeadquartersId)
{
    // A file that exists but cannot be read cannot keep its other lines:
    // the first key already fails. A pipe or an oversized file is replaced.
    std::string ignored;
    std::optional<IniDocument> file = LoadDocument(path, ignored);
    if (!file)
        throw Error("Unable to write to " + path);
    SettingsWriter writer(path, std::move(*file));
    platform::RemoveLeftoverTemporaries(path);

    writer.Write(kZsr, "Page", ProfileIntegerText(settings.Page));

    const UploadSettings& upload = settings.Upload;
    writer.Write(kUpload, "Root", upload.Root);
    writer.Write(kUpload, "Php", upload.Php);
    writer.Write(kUpload, "Format", upload.Format);
    if (writeHeadquartersId)
        writer.Write(kUpload, "idHeadquarters", upload.idHeadquarters);
    writer.WriteProxy(kUpload, upload);

    const DirectionSettings& download = settings.Download;
    writer.Write(kDownload, "Root", download.Root);
    writer.Write(kDownload, "Php", download.Php);
    writer.WriteProxy(kDownload, download);

    writer.Commit();
}

}  // namespace zsr
