// ZOFASentrelMsiActions.dll: the Windows Installer package's own actions,
// carried in the package and never installed. What the setup program does in
// its script, the package does here, in the same order:
//   ZsrCheckFolder   (at once)  the chosen folder is empty or our own install
//   ZsrPrepare       (at once)  checks the given setting names and values,
//                               so a refused one fails the install before
//                               anything changes (an upgrade leaves the
//                               installed version as it was); hands the
//                               folder and the names to the actions below,
//                               which cannot read properties themselves
//   ZsrStopPrograms  (as the system, install and removal) waits for the
//                               stopped service's process, ends the tray
//                               companions of every session
//   ZsrSecureFolder  (as the system) the folder's owner and rights
//   ZsrWriteSettings (as the system) a kept Options.ini restricted, then the
//                               names written by /set; a refused value fails
//                               the install, which is rolled back
//   ZsrQuoteServicePath (as the system) the registered service's program
//                               path in quotes, as /install registers it
// Every text reaches the installer's log; none carries a password.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ProgramFolder.h"
#include "config/SetCommand.h"
#include "config/SettingNames.h"
#include "platform/file_rights.h"
#include "platform/program_processes.h"

namespace {

constexpr char kProductFolderName[] = "ZOFA Sentrel";
// How long the service's process may take to end after its stop, in ms.
constexpr unsigned kStopBoundMs = 30000;

std::string Property(MSIHANDLE install, const char* name)
{
    char empty[1] = "";
    DWORD length = 0;
    if (MsiGetPropertyA(install, name, empty, &length) != ERROR_MORE_DATA)
        return {};
    std::string value(length + 1, '\0');
    length += 1;
    if (MsiGetPropertyA(install, name, value.data(), &length) != ERROR_SUCCESS)
        return {};
    value.resize(length);
    return value;
}

// The installer formats a message's text: brackets are written so that they
// stand for themselves.
std::string Literal(std::string_view text)
{
    std::string literal;
    for (const char c : text) {
        if (c == '[')
            literal += "[\\[]";
        else if (c == ']')
            literal += "[\\]]";
        else
            literal += c;
    }
    return literal;
}

void Tell(MSIHANDLE install, INSTALLMESSAGE kind, const std::string& text)
{
    const MSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringA(record, 0, Literal(text).c_str());
    MsiProcessMessage(install, kind, record);
    MsiCloseHandle(record);
}

void Log(MSIHANDLE install, const std::string& text) { Tell(install, INSTALLMESSAGE_INFO, text); }

// Shown in a box where the installer shows any, always logged.
UINT Fail(MSIHANDLE install, const std::string& text)
{
    Tell(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), text);
    return ERROR_INSTALL_FAILURE;
}

// A folder with its trailing separator.
std::string AsFolder(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

bool SameFolder(const std::string& first, const std::string& second)
{
    const std::string a = AsFolder(first);
    const std::string b = AsFolder(second);
    return !a.empty() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()))
        == CSTR_EQUAL;
}

bool FolderEmptyOrMissing(const std::string& folder)
{
    WIN32_FIND_DATAA found {};
    const HANDLE search = FindFirstFileA((AsFolder(folder) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            empty = false;
    } while (empty && FindNextFileA(search, &found));
    FindClose(search);
    return empty;
}

bool FileThere(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The deferred actions' data: texts, each as its length, ":" and itself, so
// no value can pass for another.
std::string Pack(const std::vector<std::string>& texts)
{
    std::string packed;
    for (const std::string& text : texts)
        packed += std::to_string(text.size()) + ":" + text;
    return packed;
}

std::optional<std::vector<std::string>> Unpack(std::string_view packed)
{
    std::vector<std::string> texts;
    while (!packed.empty()) {
        const size_t colon = packed.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        size_t length = 0;
        for (const char digit : packed.substr(0, colon)) {
            if (digit < '0' || digit > '9')
                return std::nullopt;
            length = length * 10 + static_cast<size_t>(digit - '0');
        }
        packed.remove_prefix(colon + 1);
        if (length > packed.size())
            return std::nullopt;
        texts.emplace_back(packed.substr(0, length));
        packed.remove_prefix(length);
    }
    return texts;
}

bool Given(const std::vector<std::string>& arguments, std::string_view name)
{
    for (const std::string& argument : arguments) {
        if (argument.compare(0, name.size() + 1, std::string(name) + "=") == 0)
            return true;
    }
    return false;
}

}  // namespace

// An existing folder is taken only when it is empty or holds our own install
// (the folder the installers remember, or the default folder in Program
// Files, which only administrators can fill): the service, as the system
// account, would load DLLs and read settings from there.
extern "C" __declspec(dllexport) UINT __stdcall ZsrCheckFolder(MSIHANDLE install)
{
    const std::string folder = Property(install, "INSTALLDIR");
    if (FolderEmptyOrMissing(folder) || SameFolder(folder, Property(install, "REMEMBEREDINSTALLDIR"))
        || SameFolder(folder, AsFolder(Property(install, "ProgramFiles64Folder")) + kProductFolderName))
        return ERROR_SUCCESS;
    return Fail(install, "The folder " + folder + " already holds files that are not an installation of ZOFA Sentrel. "
                         "Choose an empty folder.");
}

namespace {

// The "NAME=value" of each setting name given as a property.
std::vector<std::string> GivenSettings(MSIHANDLE install)
{
    std::vector<std::string> given;
    for (const zsr::config::SettingName& name : zsr::config::kSettingNames) {
        const std::string property(name.name);
        const std::string value = Property(install, property.c_str());
        if (!value.empty())
            given.push_back(property + "=" + value);
    }
    return given;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall ZsrPrepare(MSIHANDLE install)
{
    const std::string folder = AsFolder(Property(install, "INSTALLDIR"));
    const std::vector<std::string> given = GivenSettings(install);
    if (Property(install, "REMOVE") != "ALL") {
        const std::vector<std::string> refused = zsr::config::RefusedNamesAndValues(given);
        if (!refused.empty())
            return Fail(install, "The settings were not written: " + Lines(refused) + "Nothing was written.");
    }
    std::vector<std::string> settings {folder};
    settings.insert(settings.end(), given.begin(), given.end());
    MsiSetPropertyA(install, "ZsrStopPrograms", folder.c_str());
    MsiSetPropertyA(install, "ZsrSecureFolder", folder.c_str());
    MsiSetPropertyA(install, "ZsrQuoteServicePath", folder.c_str());
    MsiSetPropertyA(install, "ZsrWriteSettings", Pack(settings).c_str());
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall ZsrStopPrograms(MSIHANDLE install)
{
    const std::string folder = Property(install, "CustomActionData");
    const std::string service = folder + zsr::ProgramFileName(zsr::kServiceProgram);
    if (!zsr::platform::WaitForProgramToEnd(service, kStopBoundMs))
        Log(install, std::string(zsr::kServiceName) + " did not end within " + std::to_string(kStopBoundMs) + " ms");
    zsr::platform::EndProgram(folder + zsr::ProgramFileName(zsr::kTrayProgram));
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall ZsrSecureFolder(MSIHANDLE install)
{
    if (const auto failure = zsr::platform::SecureProgramFolder(Property(install, "CustomActionData")))
        return Fail(install, *failure + " The setup stops.");
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall ZsrWriteSettings(MSIHANDLE install)
{
    const auto data = Unpack(Property(install, "CustomActionData"));
    if (!data || data->empty())
        return Fail(install, "The settings action got no folder.");
    const std::string settings = data->front() + zsr::kSettingsFileName;
    std::vector<std::string> arguments(data->begin() + 1, data->end());

    const bool kept = FileThere(settings);
    if (kept) {
        Log(install, "Restricting Options.ini to the system and administrators");
        if (const auto failure = zsr::platform::RestrictToAdministrators(settings))
            return Fail(install, "Options.ini could not be restricted to the system and administrators: " + *failure);
    } else if (!Given(arguments, "CHECKSIZE") && !Given(arguments, "CONFIGFILE")) {
        // A first install refuses a fetched file whose size differs from the list's.
        arguments.push_back("CHECKSIZE=2");
    }
    if (arguments.empty())
        return ERROR_SUCCESS;

    std::istringstream noInput;
    std::string output;
    const int exitCode = zsr::config::RunSetCommand(
        arguments, {settings, noInput, [&output](const std::string& text) { output += text; }});
    if (exitCode != zsr::config::kSetWritten)
        return Fail(install, "The settings were not written: " + output);
    Log(install, "Settings written to " + settings);
    return ERROR_SUCCESS;
}

// Windows Installer registers the path in quotes; Wine's does not. Unquoted,
// a path with blanks could start "C:\Program.exe" as the system.
extern "C" __declspec(dllexport) UINT __stdcall ZsrQuoteServicePath(MSIHANDLE install)
{
    const std::string command =
        "\"" + Property(install, "CustomActionData") + zsr::ProgramFileName(zsr::kServiceProgram) + "\"";
    const SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service = manager ? OpenServiceA(manager, zsr::kServiceName, SERVICE_CHANGE_CONFIG) : nullptr;
    const bool changed = service
        && ChangeServiceConfigA(service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, command.c_str(), nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr);
    const DWORD error = GetLastError();
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    if (!changed)
        return Fail(install, std::string("The path of ") + zsr::kServiceName + " could not be set (error "
            + std::to_string(error) + ").");
    return ERROR_SUCCESS;
}
