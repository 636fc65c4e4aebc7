// The service program started with its switch, directly or through pkexec.
#include "config/linux/ElevatedServiceProgram.h"

#include <QProcess>
#include <unistd.h>

namespace zsr::config::linux_desktop {
namespace {

// pkexec's own exit codes: the dialog was dismissed, or the user was not
// authorised (or no agent could ask).
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

std::string WithoutTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

Elevation SystemElevation() { return {::geteuid() == 0, "/usr/bin/pkexec"}; }

ElevatedServiceProgram::ElevatedServiceProgram(Elevation elevation, std::function<void(const std::string&)> tellUser)
    : m_elevation(std::move(elevation)), m_tellUser(std::move(tellUser))
{
}

void ElevatedServiceProgram::Run(const std::string& program, const std::string& switchText)
{
    const QString argument = QString::fromLocal8Bit(WithoutTrailingBlanks(switchText));
    const QString path = QString::fromLocal8Bit(program);
    if (m_elevation.runningAsRoot) {
        if (!QProcess::startDetached(path, {argument}))
            m_tellUser("Unable to run " + program + ".");
        return;
    }
    // Not parented: the run outlives the window, and a QProcess destroyed
    // early would end it.
    auto* run = new QProcess;
    run->setProgram(QString::fromLocal8Bit(m_elevation.pkexec));
    run->setArguments({path, argument});
    run->setProcessChannelMode(QProcess::ForwardedChannels);
    const std::string command = program + " " + argument.toLocal8Bit().toStdString();
    QObject::connect(run, &QProcess::errorOccurred, run, [this, run](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_tellUser("Unable to run " + m_elevation.pkexec + ": " + run->errorString().toLocal8Bit().toStdString());
        run->deleteLater();
    });
    QObject::connect(run, &QProcess::finished, run, [this, run, command](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && (exitCode == kPkexecDismissed || exitCode == kPkexecNotAuthorised))
            m_tellUser("The system did not allow " + command + " to run as administrator.");
        run->deleteLater();
    });
    run->start();
}

}  // namespace zsr::config::linux_desktop
