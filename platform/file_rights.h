// Who may open the files the programs write. The settings file holds the
// proxy passwords, whose protection every account of the machine can undo,
// so on Windows only the system and the administrators may open it; the logs
// and the state file keep what their folder gives, since every user's tray
// companion reads them.
#pragma once

#include <optional>
#include <string>

namespace zsr::platform {

enum class FileRights {
    // What the folder passes on to a new file.
    FromFolder,
    // Windows: full control for the system and the administrators, nobody
    // else, nothing inherited from the folder. POSIX: as for every replaced
    // file, the mode and group of the file it replaces (the settings folder
    // of the Debian package gives both).
    AdministratorsOnly,
    // For a file every user's program reads (the service's state): POSIX
    // mode 0644 whatever the writer's umask, so a file the service makes
    // anew stays readable to the tray companions of users outside its group.
    // Windows: as FromFolder.
    EveryoneReads,
};

// Windows: gives the existing file at `path` the AdministratorsOnly rights
// (a link or junction at `path` itself, not what it leads to). Nothing when
// done, otherwise the system's reason.
std::optional<std::string> RestrictToAdministrators(const std::string& path);

// Windows: makes the Administrators the owner of the programs' folder and
// gives it the rights of Program Files (the system and the administrators
// change it, users read and run), protected from what the folder above
// grants; everything already in it gets the same owner and keeps only what
// the folder passes on. The owner is taken first, so that a folder whose
// creator shut the administrators out is reset too. Nothing when done,
// otherwise "The rights of <path> could not be set (error <number>)." for the
// first that failed.
std::optional<std::string> SecureProgramFolder(const std::string& folder);

}  // namespace zsr::platform
