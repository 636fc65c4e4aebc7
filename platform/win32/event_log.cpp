// Win32: an entry of the application event log, under the entry's number
// (the service program's message table, event_log.mc, has one message for
// each: its one string) and type, category 0, the text as its one string.
// A source is registered under the application log's key with the program
// that holds the table.
#include "platform/event_log.h"

#include <windows.h>

#include "platform/system_error_text.h"

namespace zsr::platform {
namespace {

WORD TypeOf(EventKind kind)
{
    switch (kind) {
    case EventKind::Warning: return EVENTLOG_WARNING_TYPE;
    case EventKind::Information: return EVENTLOG_INFORMATION_TYPE;
    case EventKind::Error: break;
    }
    return EVENTLOG_ERROR_TYPE;
}

void Report(const std::string& source, WORD type, DWORD number, const std::string& text)
{
    HANDLE log = RegisterEventSourceA(nullptr, source.c_str());
    if (!log)
        return;
    const char* strings[] = {text.c_str()};
    ReportEventA(log, type, 0, number, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
}

}  // namespace

void ReportEventLogEntry(const std::string& source, const EventEntry& entry)
{
    Report(source, TypeOf(DescriptionOf(entry.Number).Kind), static_cast<DWORD>(entry.Number), entry.Text);
}

void ReportEventLogError(const std::string& source, const std::string& text)
{
    Report(source, EVENTLOG_ERROR_TYPE, 0, text);
}

void RegisterEventLogSource(const std::string& source, const std::string& messageFile)
{
    const auto fail = [](LSTATUS status) {
        const auto code = static_cast<uint32_t>(status);
        return EventLogSourceError(code, SystemErrorText(code));
    };
    const std::string key = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + source;
    HKEY handle = nullptr;
    LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
        KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS)
        throw fail(status);
    // REG_EXPAND_SZ, the type the event log reads this value as.
    status = RegSetValueExA(handle, "EventMessageFile", 0, REG_EXPAND_SZ,
        reinterpret_cast<const BYTE*>(messageFile.c_str()), static_cast<DWORD>(messageFile.size() + 1));
    const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    if (status == ERROR_SUCCESS)
        status = RegSetValueExA(handle, "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
            sizeof types);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        throw fail(status);
}

}  // namespace zsr::platform
