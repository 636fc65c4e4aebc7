/*
 * Owns one manager handle and one service handle and passes each request on with them. Connect
 * must succeed before OpenServiceConnection, which uses its handle, and that before a start, stop
 * or query.
 */
#include "config/ServiceManager.h"

namespace zsr::config {

TServiceManager::~TServiceManager()
{
    // Both handles begin as null, so after a connection that failed halfway only what was opened
    // is closed.
    if (m_service)
        m_calls.Close(m_service);
    if (m_manager)
        m_calls.Close(m_manager);
}

bool TServiceManager::Connect(const std::optional<std::string>& machineName,
    const std::optional<std::string>& databaseName, uint32_t desiredAccess)
{
    m_manager = m_calls.OpenManager(machineName, databaseName, desiredAccess);
    return m_manager != nullptr;
}

bool TServiceManager::OpenServiceConnection(const std::string& serviceName)
{
    m_service = m_calls.OpenNamed(m_manager, serviceName);
    return m_service != nullptr;
}

bool TServiceManager::StartService(const std::vector<std::string>& arguments)
{
    return m_calls.Start(m_service, arguments);
}

bool TServiceManager::StopService()
{
    return m_calls.Stop(m_service);
}

uint32_t TServiceManager::GetServiceStatus()
{
    uint32_t state = 0;
    if (!m_calls.QueryState(m_service, state))
        return 0;
    return state;
}

}  // namespace zsr::config
