/*
 * Pairs each entry with its source and passes it to one of two writers, one for plain error texts
 * and one for numbered entries. RouteServiceEvents connects a service and its loop to the log:
 * what the service reports goes under the service's name, what escapes the loop under the
 * program's file name. The log must outlive both, as the handlers refer to it.
 */
#include "service/frame/ServiceEventLog.h"

#include "platform/event_log.h"
#include "platform/event_loop.h"
#include "platform/paths.h"
#include "service/frame/ServiceCommands.h"
#include "service/host/ZSRService.h"

namespace zsr {

namespace {

std::string FileNameOf(const std::string& programPath)
{
    // Without a separator rfind gives npos, and npos + 1 wraps to 0, so the whole text is the
    // name.
    return programPath.substr(programPath.rfind(platform::kPathSeparator) + 1);
}

}  // namespace

std::vector<std::string> EventLogSourcesOf(const std::string& programPath)
{
    return {kServiceName, FileNameOf(programPath)};
}

// An empty writer falls back to the platform's function, each of the two independently.
ServiceEventLog::ServiceEventLog(const std::string& programPath, Writer writer, EntryWriter entryWriter)
    : m_programFileName(FileNameOf(programPath))
    , m_writer(writer ? std::move(writer) : Writer(platform::ReportEventLogError))
    , m_entryWriter(entryWriter ? std::move(entryWriter) : EntryWriter(platform::ReportEventLogEntry))
{
}

void ServiceEventLog::ServiceFailed(const std::string& text) const { m_writer(kServiceName, text); }

std::string ServiceFailedOnText(const std::string& operation, const std::string& message)
{
    return "Service failed on " + operation + ": " + message;
}

void ServiceEventLog::ProgramFailed(const std::string& text) const { m_writer(m_programFileName, text); }

void ServiceEventLog::Report(const platform::EventEntry& entry) const { m_entryWriter(kServiceName, entry); }

void RouteServiceEvents(TZSRService& service, platform::EventLoop& loop, const ServiceEventLog& eventLog)
{
    service.SetEventLogReport([&eventLog](const std::string& text) { eventLog.ServiceFailed(text); });
    service.SetEventReport([&eventLog](const platform::EventEntry& entry) { eventLog.Report(entry); });
    loop.SetErrorHandler([&eventLog](const std::string& message) { eventLog.ProgramFailed(message); });
}

}  // namespace zsr
