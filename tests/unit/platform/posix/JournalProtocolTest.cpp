// The journal's native protocol: the bytes of a datagram, and entries sent to
// a bound datagram socket that stands where the journal listens.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/posix/journal_protocol.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using platform::EventNumber;
using platform::JournalField;

// Checks journal datagrams twice: as bytes built in memory, and as they arrive at a socket the
// test has bound itself. WriteToJournal takes the socket's path, so each test points it into a
// temporary folder, sends one entry and then reads it back. Where the exact bytes matter the whole
// datagram is compared; where only the values matter, FieldsOf takes it apart first. This helper
// gives the length that precedes a value with a line break.
std::string LittleEndian64(uint64_t value)
{
    std::string bytes;
    // The lowest byte goes first and the shift brings down the next, so 7 becomes the byte 07
    // followed by seven zero bytes.
    for (int i = 0; i < 8; ++i, value >>= 8)
        bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

TEST(JournalDatagram, APlainValueAfterAnEqualsSignAValueWithALineBreakLengthPrefixed)
{
    // 150 + 1 + 149 characters make 300, which is 0x012C. The expected row spells that out as the
    // bytes 2C 01, so the byte order is checked without the help of LittleEndian64.
    const std::string longLines = std::string(150, 'a') + "\n" + std::string(149, 'b');
    const struct {
        const char* label;
        std::vector<JournalField> fields;
        std::string expected;
    } rows[] = {
        {"one plain field", {{"MESSAGE", "Upload paused"}}, "MESSAGE=Upload paused\n"},
        {"an empty value", {{"ZSR_DIRECTION", ""}}, "ZSR_DIRECTION=\n"},
        {"a carriage return alone stays plain", {{"MESSAGE", "a\rb"}}, "MESSAGE=a\rb\n"},
        {"a line break", {{"MESSAGE", "one\ntwo"}},
            std::string("MESSAGE\n") + LittleEndian64(7) + "one\ntwo\n"},
        {"a trailing line break", {{"MESSAGE", "x\r\n"}},
            std::string("MESSAGE\n") + LittleEndian64(3) + "x\r\n\n"},
        {"a length beyond one byte", {{"MESSAGE", longLines}},
            std::string("MESSAGE\n") + std::string("\x2c\x01\0\0\0\0\0\0", 8) + longLines + "\n"},
        {"fields in their order, plain and prefixed mixed",
            {{"MESSAGE", "a\nb"}, {"PRIORITY", "4"}, {"SYSLOG_IDENTIFIER", "ZSRService"}},
            std::string("MESSAGE\n") + LittleEndian64(3) + "a\nb\nPRIORITY=4\nSYSLOG_IDENTIFIER=ZSRService\n"},
        {"no fields", {}, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::JournalDatagram(row.fields), row.expected) << row.label;
}

// A datagram socket bound where a test says the journal listens.
class StandInJournal {
public:
    // Does not throw when the socket cannot be made or bound; a test must ask Bound() before it
    // relies on the journal.
    explicit StandInJournal(std::string path)
        : m_path(std::move(path))
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_path.data(), m_path.size());
        m_bound = m_fd >= 0 && m_path.size() < sizeof address.sun_path
            && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    // Closes the descriptor but leaves the socket's file in place, which gives a test a path that
    // nobody listens on any more.
    ~StandInJournal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns its descriptor; a copy would close the same number a second time.
    StandInJournal(const StandInJournal&) = delete;
    StandInJournal& operator=(const StandInJournal&) = delete;

    bool Bound() const { return m_bound; }
    // The next datagram, or empty when none waits.
    std::string Received() const
    {
        // Room for the longest datagram expected here; recv would cut off anything beyond it
        // without an error.
        std::string buffer(65536, '\0');
        // Does not wait, so an entry that was never sent fails the comparison instead of hanging
        // the test. A local datagram is already queued when its send returns.
        const ssize_t length = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        return length < 0 ? std::string() : buffer.substr(0, static_cast<size_t>(length));
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_bound = false;
};

// The fields of a datagram, read as the journal reads them.
std::map<std::string, std::string> FieldsOf(const std::string& datagram)
{
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while (at < datagram.size()) {
        const size_t lineEnd = datagram.find('\n', at);
        const size_t equals = datagram.find('=', at);
        // A plain field has its equals sign before the line's end. In a prefixed field the first
        // line is the name alone, so the next equals sign lies further on or is npos, which is
        // larger than any position.
        if (equals < lineEnd) {
            fields[datagram.substr(at, equals - at)] = datagram.substr(equals + 1, lineEnd - equals - 1);
            at = lineEnd + 1;
            continue;
        }
        const std::string name = datagram.substr(at, lineEnd - at);
        uint64_t length = 0;
        // Reads from the last of the eight bytes to the first, since the highest comes last. The
        // cast keeps a byte above 0x7F from being widened as a negative number.
        for (int i = 7; i >= 0; --i)
            length = (length << 8) | static_cast<unsigned char>(datagram[lineEnd + 1 + static_cast<size_t>(i)]);
        fields[name] = datagram.substr(lineEnd + 9, length);
        // Steps over the line end, eight length bytes, the value and its closing line break. With
        // "MESSAGE" first, lineEnd is 7, a value of 3 bytes starts at 16 and the next field at 20.
        at = lineEnd + 9 + length + 1;
    }
    return fields;
}

TEST(WriteToJournal, AnEntryArrivesAsOneDatagramWithTheFieldsAMonitorSelectsOn)
{
    test::TempDir folder;
    const StandInJournal journal(folder.File("socket"));
    ASSERT_TRUE(journal.Bound());

    ASSERT_TRUE(platform::WriteToJournal(folder.File("socket"), "ZSRService",
        {EventNumber::DownloadPaused, "Download paused: HTTP/1.1 500 Internal Server Error", "download"}));
    // One comparison of the whole datagram fixes the order of the fields as well as their values.
    // Priority 4 is syslog's warning and facility 3 its system daemons.
    EXPECT_EQ(journal.Received(),
        "MESSAGE=Download paused: HTTP/1.1 500 Internal Server Error\n"
        "MESSAGE_ID=8b35f12c2c1b46f390008881ebd322ac\n"
        "PRIORITY=4\n"
        "SYSLOG_FACILITY=3\n"
        "SYSLOG_IDENTIFIER=ZSRService\n"
        "ZSR_DIRECTION=download\n"
        "ZSR_EVENT=download-paused\n");
}

TEST(WriteToJournal, AnErrorEntryCarriesNoEventFieldsAndKeepsItsLineBreak)
{
    test::TempDir folder;
    const StandInJournal journal(folder.File("socket"));
    ASSERT_TRUE(journal.Bound());

    const std::string text = "System Error.  Code: 1063.\r\nThe service process could not connect.";
    // The text holds CR LF, so MESSAGE must take the prefixed form and keep both characters. An
    // entry numbered Text gets priority 3, syslog's error, and no identifier, event name or
    // direction.
    ASSERT_TRUE(platform::WriteToJournal(folder.File("socket"), "ZOFASentrelService", {EventNumber::Text, text, ""}));
    EXPECT_EQ(journal.Received(), std::string("MESSAGE\n") + LittleEndian64(text.size()) + text + "\n"
            + "PRIORITY=3\nSYSLOG_FACILITY=3\nSYSLOG_IDENTIFIER=ZOFASentrelService\n");
}

TEST(WriteToJournal, EveryNumberedEntryCarriesItsOwnIdentifierNameAndPriority)
{
    test::TempDir folder;
    const StandInJournal journal(folder.File("socket"));
    ASSERT_TRUE(journal.Bound());

    for (const platform::EventDescription& description : platform::kEventDescriptions) {
        // Text stands for entries without an event of their own, so there is no identifier or name
        // to compare.
        if (description.Number == EventNumber::Text)
            continue;
        // The line break forces the prefixed form, so FieldsOf has to get past it to reach the
        // plain fields. The number makes each message differ, which would show up a datagram left
        // from an earlier round.
        const std::string text = "entry " + std::to_string(static_cast<uint32_t>(description.Number)) + "\nsecond line";
        ASSERT_TRUE(platform::WriteToJournal(folder.File("socket"), "ZSRService", {description.Number, text, "upload"}));
        const auto fields = FieldsOf(journal.Received());
        const std::string label = std::string(description.JournalName);
        EXPECT_EQ(fields.at("MESSAGE"), text) << label;
        EXPECT_EQ(fields.at("MESSAGE_ID"), description.MessageId) << label;
        EXPECT_EQ(fields.at("ZSR_EVENT"), description.JournalName) << label;
        // Syslog's 4 is a warning and 6 is informational; every kind other than Warning is
        // expected to give 6.
        EXPECT_EQ(fields.at("PRIORITY"), description.Kind == platform::EventKind::Warning ? "4" : "6") << label;
        EXPECT_EQ(fields.at("ZSR_DIRECTION"), "upload") << label;
        // The five fields compared above plus SYSLOG_FACILITY and SYSLOG_IDENTIFIER, so an extra
        // field would fail here.
        EXPECT_EQ(fields.size(), 7u) << label;
    }
}

TEST(WriteToJournal, NothingListeningIsAFailureSoTheCallerTakesAnotherRoad)
{
    test::TempDir folder;
    const platform::EventEntry entry {EventNumber::UploadWorking, "Upload working again", "upload"};
    EXPECT_FALSE(platform::WriteToJournal(folder.File("socket"), "ZSRService", entry)) << "no socket there";
    test::WriteFileBytes(folder.File("file"), "");
    EXPECT_FALSE(platform::WriteToJournal(folder.File("file"), "ZSRService", entry)) << "a plain file";
    {
        // Bound and then closed at the end of the block. The file stays behind, so the send meets
        // a socket without a receiver rather than a missing path.
        const StandInJournal gone(folder.File("gone"));
        ASSERT_TRUE(gone.Bound());
    }
    EXPECT_FALSE(platform::WriteToJournal(folder.File("gone"), "ZSRService", entry)) << "a socket nobody holds";
    // 201 characters do not fit the 108 bytes Linux gives a local socket's address.
    EXPECT_FALSE(platform::WriteToJournal("/" + std::string(200, 'x'), "ZSRService", entry)) << "a path too long";
}

}  // namespace
}  // namespace zsr
