// Win32: an error entry of the application event log, event number 0,
// category 0, the text as its one string. No message file is registered.
#include "platform/event_log.h"

#include <windows.h>

namespace zsr::platform {

void ReportEventLogError(const std::string& source, const std::string& text)
{
    HANDLE log = RegisterEventSourceA(nullptr, source.c_str());
    if (!log)
        return;
    const char* strings[] = {text.c_str()};
    ReportEventA(log, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
}

}  // namespace zsr::platform
