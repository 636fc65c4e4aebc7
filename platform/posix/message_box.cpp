// POSIX: a dialog through zenity, kdialog or xmessage when a desktop is
// present (DISPLAY or WAYLAND_DISPLAY set and one of them installed); the
// terminal otherwise: errors to stderr, information to stdout. The tools run
// without a shell; the texts are plain arguments or standard input.
#include "platform/message_box.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zsr::platform {

namespace {

bool DesktopPresent()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

std::string FindProgram(const std::string& name)
{
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// Runs a dialog program; `input` goes to its standard input. True when it ran
// and reported the box closed normally.
bool RunDialog(std::vector<std::string> words, const std::string& input, int closedStatusLimit)
{
    // The input is short: it goes into the pipe before the program starts, so
    // a program that ends without reading it cannot hurt us.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const bool filled = input.size() < 65536
        && ::write(pipeFds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(pipeFds[1]);
    if (!filled) {
        ::close(pipeFds[0]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) <= closedStatusLimit;
}

bool ShowOnDesktop(const std::string& caption, const std::string& text, MessageBoxKind kind)
{
    const bool error = kind == MessageBoxKind::Error;
    if (const std::string zenity = FindProgram("zenity"); !zenity.empty()) {
        // 0: OK, 1: closed by the window manager; anything else means no box.
        return RunDialog({zenity, error ? "--error" : "--info", "--no-markup", "--title=" + caption, "--text=" + text},
            "", 1);
    }
    if (const std::string kdialog = FindProgram("kdialog"); !kdialog.empty())
        return RunDialog({kdialog, "--title", caption, error ? "--error" : "--msgbox", text}, "", 1);
    if (const std::string xmessage = FindProgram("xmessage"); !xmessage.empty())
        return RunDialog({xmessage, "-center", "-title", caption, "-buttons", "OK:0", "-file", "-"}, text, 0);
    return false;
}

std::string ForTerminal(const std::string& text)
{
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i];
    }
    return lines;
}

}  // namespace

void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind)
{
    if (DesktopPresent() && ShowOnDesktop(caption, text, kind))
        return;
    std::FILE* stream = kind == MessageBoxKind::Error ? stderr : stdout;
    std::fprintf(stream, "%s: %s\n", caption.c_str(), ForTerminal(text).c_str());
    std::fflush(stream);
}

}  // namespace zsr::platform
