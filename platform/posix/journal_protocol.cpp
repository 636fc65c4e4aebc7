/*
 * Turns an event entry into a list of name/value views, serialises them into one byte string and
 * sends that as a single datagram. The socket is opened and closed for each entry, so no state is
 * kept between calls. Failures come back only as false.
 */
#include "platform/posix/journal_protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <vector>

namespace zsr::platform {

std::string JournalDatagram(std::span<const JournalField> fields)
{
    std::string datagram;
    for (const JournalField& field : fields) {
        datagram += field.Name;
        // Only a line break forces the length-prefixed form, since a bare one would end the field
        // early.
        if (field.Value.find('\n') == std::string_view::npos) {
            datagram += '=';
        } else {
            datagram += '\n';
            uint64_t length = field.Value.size();
            // Least significant byte first, whatever the host's byte order: a length of 300
            // (0x12C) goes out as 2C 01 and six zero bytes.
            for (int byte = 0; byte < 8; ++byte, length >>= 8)
                datagram += static_cast<char>(length & 0xFF);
        }
        datagram += field.Value;
        datagram += '\n';
    }
    return datagram;
}

int JournalPriorityOf(EventKind kind)
{
    switch (kind) {
    case EventKind::Warning: return LOG_WARNING;
    case EventKind::Information: return LOG_INFO;
    case EventKind::Error: break;
    }
    // Error and any value outside the enumerators end here, so an unknown kind is logged as an
    // error.
    return LOG_ERR;
}

namespace {

bool SendDatagram(const std::string& socketPath, const std::string& datagram)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Refuses a path that would leave no room for a terminating zero in sun_path.
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Counts just the bytes of the path, without the terminating zero.
    const auto addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketPath.size());
    const ssize_t sent = ::sendto(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL,
        reinterpret_cast<const sockaddr*>(&address), addressLength);
    ::close(fd);
    return sent == static_cast<ssize_t>(datagram.size());
}

}  // namespace

bool WriteToJournal(const std::string& socketPath, const std::string& source, const EventEntry& entry)
{
    const EventDescription& description = DescriptionOf(entry.Number);
    // The fields hold only views, so these strings need names that live until the datagram is
    // built.
    const std::string priority = std::to_string(JournalPriorityOf(description.Kind));
    // LOG_DAEMON is already shifted left by three bits to make room for the priority; shifting
    // back gives 3.
    const std::string facility = std::to_string(LOG_DAEMON >> 3);
    // Fields with nothing to say are left out rather than sent empty: a
    // journal query for ZSR_EVENT then finds only the numbered entries.
    std::vector<JournalField> fields {{"MESSAGE", entry.Text}};
    if (!description.MessageId.empty())
        fields.push_back({"MESSAGE_ID", description.MessageId});
    fields.push_back({"PRIORITY", priority});
    fields.push_back({"SYSLOG_FACILITY", facility});
    fields.push_back({"SYSLOG_IDENTIFIER", source});
    if (!entry.Direction.empty())
        fields.push_back({"ZSR_DIRECTION", entry.Direction});
    if (!description.JournalName.empty())
        fields.push_back({"ZSR_EVENT", description.JournalName});
    const std::string datagram = JournalDatagram(fields);
    return SendDatagram(socketPath, datagram);
}

}  // namespace zsr::platform
