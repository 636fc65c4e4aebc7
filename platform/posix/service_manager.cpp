// POSIX: systemd stands in for the Service Control Manager. /install writes
// the unit file "<name>.service" into /etc/systemd/system and enables it for
// multi-user.target without starting it; /uninstall disables it and removes
// the file. systemctl runs without a shell, with a fixed argument list.
#include "platform/posix/systemd_units.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/system_error_text.h"

// Registers and removes a service through a unit file plus systemctl calls. OpenServiceManager
// settles which systemctl to use, and OpenSystemdServiceManager checks for systemd and a writable
// unit folder before it hands out a manager. Both operations check the name first, because it
// becomes part of a path, and take the unit file's presence as the sole record that the service
// exists. Their failures leave as ServiceManagerError with a number and a text; missing systemd is
// a std::runtime_error instead.
extern char** environ;

namespace zsr::platform {

namespace {

// Win32 error numbers, so that these failures carry the same numbers as on Windows.
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kServiceDoesNotExist = 1060;
constexpr uint32_t kServiceExists = 1073;

// lstat does not follow links, so a dangling link counts as existing, just as O_EXCL treats it in
// InstallService. Any lstat failure reads as absent.
bool Exists(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// Three refusals fold into the Win32 number 5; any other errno keeps its own value, so a full disk
// on Linux arrives as 28 with the system's text.
ServiceManagerError ErrnoError(int error)
{
    if (error == EACCES || error == EPERM || error == EROFS)
        return ServiceManagerError(kAccessDenied, "Access is denied.");
    return ServiceManagerError(static_cast<uint32_t>(error), SystemErrorText(error));
}

// Inside a quoted unit-file word: C escapes, and "%" and "$" doubled so that
// systemd expands neither specifiers nor variables in the path.
std::string QuoteForUnitFile(const std::string& word)
{
    std::string quoted = "\"";
    // For example, the path /opt/50% "x" becomes "/opt/50%% \"x\"", and the space needs no escape
    // inside the quotes.
    for (const char c : word) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        else if (c == '%' || c == '$')
            quoted += c;
        quoted += c;
    }
    return quoted + "\"";
}

class SystemdServiceManager final : public ServiceManager {
public:
    explicit SystemdServiceManager(SystemdLayout layout) : m_layout(std::move(layout)) {}

    void InstallService(const ServiceRegistration& registration) override
    {
        CheckName(registration.Name);
        // A line break in the path would end the ExecStart line and let the
        // rest of the path add lines of its own to the unit.
        if (registration.ProgramPath.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            throw ServiceManagerError(kInvalidName, "The filename, directory name, or volume label syntax is incorrect.");
        const std::string path = UnitPath(registration.Name);
        // O_EXCL makes the existence test and the creation one step: of two installs at once only
        // one succeeds, and an existing unit or link is never overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                throw ServiceManagerError(kServiceExists, "The specified service already exists.");
            throw ErrnoError(errno);
        }
        const std::string text = SystemdUnitText(registration);
        // A short write counts as a failure, and fsync runs only after a complete one.
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        // Kept because close and unlink may overwrite errno before it is reported.
        const int writeError = errno;
        ::close(fd);
        // A partial file left behind would make the next install fail with kServiceExists.
        if (!written) {
            ::unlink(path.c_str());
            throw ErrnoError(writeError);
        }
        try {
            Systemctl({"daemon-reload"});
            Systemctl({"enable", UnitName(registration.Name)});
        } catch (...) {
            // Leave nothing half registered behind.
            ::unlink(path.c_str());
            // RunSystemctl rather than Systemctl: its status is ignored, so a second failure
            // cannot replace the error being rethrown.
            RunSystemctl({"daemon-reload"});
            throw;
        }
    }

    void RemoveService(const std::string& name) override
    {
        CheckName(name);
        const std::string path = UnitPath(name);
        if (!Exists(path))
            throw ServiceManagerError(kServiceDoesNotExist, "The specified service does not exist as an installed service.");
        // Must come before the unlink, since systemctl finds the unit through its file. If it
        // fails, the exception leaves the file in place and the removal can be tried again.
        Systemctl({"disable", UnitName(name)});
        if (::unlink(path.c_str()) != 0)
            throw ErrnoError(errno);
        // A running service stays loaded and keeps running until it stops.
        Systemctl({"daemon-reload"});
    }

private:
    static void CheckName(const std::string& name)
    {
        // A slash would lead out of the unit folder, and a NUL would cut the path short at
        // c_str(). The explicit length 4 keeps that NUL in the search set; without it the string
        // would end there.
        if (name.empty() || name.find_first_of(std::string("/\r\n\0", 4)) != std::string::npos)
            throw ServiceManagerError(kInvalidName, "The filename, directory name, or volume label syntax is incorrect.");
    }

    static std::string UnitName(const std::string& name) { return name + ".service"; }
    // Joined without a separator, so UnitFolder must end in a slash.
    std::string UnitPath(const std::string& name) const { return m_layout.UnitFolder + UnitName(name); }

    // Exit status of systemctl with these arguments; -1 when it cannot run.
    int RunSystemctl(const std::vector<std::string>& arguments) const
    {
        // Owns the strings that argv points into. It is filled completely before any pointer is
        // taken, because growing it could move them.
        std::vector<std::string> words {m_layout.Systemctl};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns its error instead of setting errno, and does not search PATH.
        if (posix_spawn(&pid, m_layout.Systemctl.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal has no exit status and gives -1 too.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Systemctl(const std::vector<std::string>& arguments) const
    {
        const int status = RunSystemctl(arguments);
        if (status == 0)
            return;
        std::string command = "systemctl";
        for (const std::string& argument : arguments)
            command += " " + argument;
        // 2 is the number for a file not found; otherwise systemctl's own exit status becomes the
        // error number.
        throw ServiceManagerError(status < 0 ? 2 : static_cast<uint32_t>(status),
            status < 0 ? m_layout.Systemctl + " could not be run." : command + " failed.");
    }

    SystemdLayout m_layout;
};

}  // namespace

// Type=notify makes systemd wait for a readiness message on the socket that NotifyServiceManager
// writes to. The [Install] section is what enable and disable act on.
std::string SystemdUnitText(const ServiceRegistration& registration)
{
    return "[Unit]\n"
           "Description=" + registration.DisplayName + "\n"
           "After=network-online.target\n"
           "Wants=network-online.target\n"
           "\n"
           "[Service]\n"
           "Type=notify\n"
           "ExecStart=" + QuoteForUnitFile(registration.ProgramPath) + "\n"
           "User=root\n"
           "\n"
           "[Install]\n"
           "WantedBy=multi-user.target\n";
}

std::unique_ptr<ServiceManager> OpenSystemdServiceManager(const SystemdLayout& layout)
{
    if (!Exists(layout.RuntimeMarker))
        throw std::runtime_error("systemd is not running on this machine (" + layout.RuntimeMarker
            + " is missing), so there is no service manager to register the service with. "
              "Run the program without a switch to run the service in the foreground.");
    // Refuses here, before an install or removal has begun.
    if (::access(layout.UnitFolder.c_str(), W_OK) != 0)
        throw ErrnoError(errno);
    return std::make_unique<SystemdServiceManager>(layout);
}

std::unique_ptr<ServiceManager> OpenServiceManager()
{
    SystemdLayout layout;
    // The default path stays when neither file exists.
    if (!Exists(layout.Systemctl) && Exists("/bin/systemctl"))
        layout.Systemctl = "/bin/systemctl";
    return OpenSystemdServiceManager(layout);
}

}  // namespace zsr::platform
