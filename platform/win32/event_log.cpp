// Win32: an entry of the application event log, under the entry's number
// (the service program's message table has one message for each) and type,
// category 0, the text as its one string.
#include "platform/event_log.h"

#include <windows.h>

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

}  // namespace zsr::platform
