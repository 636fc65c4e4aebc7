// /install and /uninstall against a recording service manager and event
// log: what is entered, registered or removed, the boxes the user sees with
// their exact texts, and the exit codes.
#include "service/frame/ServiceCommands.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/paths.h"

namespace zsr {
namespace {

struct Box {
    std::string kind;
    std::string caption;
    std::string text;
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this operator through the namespace of Box and prints a mismatch as, for
// example, "error [Error] text"; without it the failure would show the bytes of the object.
std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << box.kind << " [" << box.caption << "] " << box.text;
}

// Keeps the boxes in the order shown. The kind stands for the method that was called, so an error
// shown as information fails the comparison even when caption and text agree.
class RecordingMessages final : public UserMessages {
public:
    void ShowError(const std::string& caption, const std::string& text) override
    {
        boxes.push_back({"error", caption, text});
    }
    void ShowInformation(const std::string& caption, const std::string& text) override
    {
        boxes.push_back({"information", caption, text});
    }
    std::vector<Box> boxes;
};

// What the stand-in manager does when asked.
struct ManagerScript {
    // Thrown by the opener before a manager exists, so such a row expects no calls at all. In all
    // four fields an empty optional means that the step succeeds.
    std::optional<platform::ServiceManagerError> openFails;
    std::optional<platform::ServiceManagerError> createFails;
    std::optional<platform::ServiceManagerError> deleteFails;
    std::optional<platform::EventLogSourceError> registerFails;
};

// Lives outside the manager because the opener gives the manager away in a unique_ptr; the test
// must be able to read the record whatever has become of the manager by then.
struct ManagerRecord {
    std::vector<std::string> calls;
    std::vector<platform::ServiceRegistration> created;
};

class RecordingManager final : public platform::ServiceManager {
public:
    RecordingManager(const ManagerScript& script, ManagerRecord& record) : m_script(script), m_record(record) {}
    void InstallService(const platform::ServiceRegistration& registration) override
    {
        // The call is recorded before the scripted failure is thrown, so a refused attempt still
        // appears: with error 1073 the expected calls end in "create ZSRService".
        m_record.calls.push_back("create " + registration.Name);
        m_record.created.push_back(registration);
        if (m_script.createFails)
            throw *m_script.createFails;
    }
    void RemoveService(const std::string& name) override
    {
        m_record.calls.push_back("delete " + name);
        if (m_script.deleteFails)
            throw *m_script.deleteFails;
    }

private:
    // References, not copies: the script and the record belong to the test and have to be declared
    // where they outlive this object.
    const ManagerScript& m_script;
    ManagerRecord& m_record;
};

// One command from its arguments to its outcome. Calls and boxes are compared as whole lists, so
// an additional, missing or reordered one fails the row; an empty list demands that nothing
// happened.
struct Row {
    const char* rule;
    std::vector<std::string> arguments;
    ManagerScript script;
    std::vector<std::string> calls;
    std::vector<Box> boxes;
    int exitCode;
};

// Number and text both return in the expected box: 1073 becomes "System Error.  Code: 1073."
// followed by a line break and the text given here.
const platform::ServiceManagerError kExists(1073, "The specified service already exists.");
const platform::ServiceManagerError kMissing(1060, "The specified service does not exist as an installed service.");
const platform::ServiceManagerError kDenied(5, "Access is denied.");
const platform::EventLogSourceError kSourceDenied(5, "Access is denied.");

// The program's full path on this system, and what registering its two
// event-log sources records.
const std::string kSeparator(1, platform::kPathSeparator);
// These constants are built from one another when the program starts, in the order they stand in,
// so kSeparator must stay above kProgram and kProgram above the two register lines.
const std::string kProgram = kSeparator + "opt" + kSeparator + "zsr" + kSeparator + "ZOFASentrelService";
const std::string kRegisterService = "register ZSRService " + kProgram;
const std::string kRegisterProgram = "register ZOFASentrelService " + kProgram;

// Records each registration among the manager's calls, in order.
EventLogSourceRegistrar RecordingRegistrar(const ManagerScript& script, ManagerRecord& record)
{
    // The returned function captures by reference and is called later from inside the command, so
    // script and record must still exist then.
    return [&](const std::string& source, const std::string& messageFile) {
        record.calls.push_back("register " + source + " " + messageFile);
        // Thrown after the entry is recorded. The first source already fails here, so the row with
        // kSourceDenied expects only kRegisterService: neither the second source nor the service
        // is attempted.
        if (script.registerFails)
            throw *script.registerFails;
    };
}

TEST(ServiceCommands, EnterOrRemoveTheServiceAndTellTheOutcome)
{
    // Two kinds of error box are told apart. A manager that cannot be opened gives the caption
    // "Application Error" and the bare system text; a step that fails afterwards gives "Error" and
    // a sentence with the service's name and the system text in quotes. Silent suppresses only the
    // information box.
    const Row rows[] = {
        {"install: the event-log sources, then the service", {"/install"}, {},
            {kRegisterService, kRegisterProgram, "create ZSRService"},
            {{"information", "Information", "Service installed successfully"}}, 0},
        {"install, silent: no box on success", {"-INSTALL", "/silent"}, {},
            {kRegisterService, kRegisterProgram, "create ZSRService"}, {}, 0},
        {"install wins over uninstall", {"/uninstall", "/install"}, {},
            {kRegisterService, kRegisterProgram, "create ZSRService"},
            {{"information", "Information", "Service installed successfully"}}, 0},
        {"install of an existing service mends the sources, then error 1073 in the install box", {"/Install"},
            {.createFails = kExists}, {kRegisterService, kRegisterProgram, "create ZSRService"},
            {{"error", "Error",
                "Service \"ZSRService\" failed to install with error: \"System Error.  Code: 1073.\r\n"
                "The specified service already exists.\""}},
            1},
        {"a failure is shown also when silent", {"/install", "/silent"}, {.createFails = kExists},
            {kRegisterService, kRegisterProgram, "create ZSRService"},
            {{"error", "Error",
                "Service \"ZSRService\" failed to install with error: \"System Error.  Code: 1073.\r\n"
                "The specified service already exists.\""}},
            1},
        {"a source that cannot be registered: the system's text in the install box, no service",
            {"/install", "/silent"}, {.registerFails = kSourceDenied}, {kRegisterService},
            {{"error", "Error",
                "Service \"ZSRService\" failed to install with error: \"System Error.  Code: 5.\r\n"
                "Access is denied.\""}},
            1},
        {"uninstall leaves the sources: the program stays", {"/uninstall"}, {}, {"delete ZSRService"},
            {{"information", "Information", "Service uninstalled successfully"}}, 0},
        {"uninstall, silent", {"/uninstall", "-silent"}, {}, {"delete ZSRService"}, {}, 0},
        {"uninstall of a missing service: error 1060 in the uninstall box", {"/uninstall"},
            {.deleteFails = kMissing}, {"delete ZSRService"},
            {{"error", "Error",
                "Service \"ZSRService\" failed to uninstall with error: \"System Error.  Code: 1060.\r\n"
                "The specified service does not exist as an installed service.\""}},
            1},
        {"the manager cannot be opened: the system's text, exit code 1", {"/install"}, {.openFails = kDenied}, {},
            {{"error", "Application Error", "System Error.  Code: 5.\r\nAccess is denied."}}, 1},
        {"the same for uninstall, also when silent", {"/uninstall", "/silent"}, {.openFails = kDenied}, {},
            {{"error", "Application Error", "System Error.  Code: 5.\r\nAccess is denied."}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        ManagerRecord record;
        RecordingMessages messages;
        // The return type is spelled out because the lambda makes a RecordingManager but has to
        // hand it over as the platform's interface.
        const ServiceManagerOpener open = [&]() -> std::unique_ptr<platform::ServiceManager> {
            if (row.script.openFails)
                throw *row.script.openFails;
            return std::make_unique<RecordingManager>(row.script, record);
        };
        const int exitCode = RunServiceCommand(ParseCommandLine(row.arguments), open, messages, kProgram,
            RecordingRegistrar(row.script, record));
        EXPECT_EQ(record.calls, row.calls);
        EXPECT_EQ(messages.boxes, row.boxes);
        EXPECT_EQ(exitCode, row.exitCode);
    }
}

TEST(ServiceCommands, InstallEntersTheServiceUnderItsNameWithTheFullProgramPath)
{
    // An empty script lets every step succeed, so the registration itself can be examined; the
    // table above compares only the name in the call.
    ManagerScript script;
    ManagerRecord record;
    RecordingMessages messages;
    // The path contains a blank to show that it reaches the registration unchanged, with no quotes
    // added and nothing cut off at the blank.
    RunServiceCommand({.Install = true}, [&] { return std::make_unique<RecordingManager>(script, record); }, messages,
        "/opt/zofa sentrel/ZOFASentrelService", RecordingRegistrar(script, record));

    // Must be an ASSERT: the lines below index the first element, which would not exist if no
    // service had been created.
    ASSERT_EQ(record.created.size(), 1u);
    EXPECT_EQ(record.created[0].Name, "ZSRService");
    EXPECT_EQ(record.created[0].DisplayName, "ZSRService");
    EXPECT_EQ(record.created[0].ProgramPath, "/opt/zofa sentrel/ZOFASentrelService");
}

TEST(ServiceCommands, AManagerWithoutASystemNumberShowsItsOwnExplanation)
{
    RecordingMessages messages;
    // A plain runtime_error carries no system number, so its text is shown alone, without the
    // "System Error.  Code:" line that kDenied produces. The registrar fails the test when called:
    // the sources may not be touched if the manager could not be opened.
    const int exitCode = RunServiceCommand({.Install = true},
        []() -> std::unique_ptr<platform::ServiceManager> {
            throw std::runtime_error("systemd is not running on this machine");
        },
        messages, kProgram, [](const std::string&, const std::string&) { FAIL() << "nothing is registered"; });

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(messages.boxes, (std::vector<Box> {{"error", "Application Error", "systemd is not running on this machine"}}));
}

}  // namespace
}  // namespace zsr
