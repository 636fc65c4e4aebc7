// Whole files that are never left half written: the settings file and the
// transfer logs are replaced through a flushed temporary file and a rename,
// and the logs grow by appending to whatever the file holds, and are renamed
// away when they reach their bound. The settings file is read only when it is
// a small regular file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_rights.h"

namespace zsr::platform {

// What tells one version of a file from another without reading it: a file
// rewritten or edited by another program differs in at least one field.
struct FileIdentity {
    bool known = false;
    uint64_t volume = 0;
    uint64_t fileId = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // in the platform's finest unit

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class FileStatus {
    Ok,
    Missing,       // no file of that name
    CannotOpen,    // it exists but cannot be opened or read
    CannotCreate,  // it (or its folder) cannot be written, or another program holds it open
    ShortWrite,    // the system took fewer bytes than given, or could not flush them
    NotRegular,    // a pipe, a device, a socket, a folder or (Windows) a link stands there
    TooLarge,      // larger than the reader's bound
    LinkToLink,    // (POSIX) the link at the name leads to another link
    Refused,       // (ReadSmallFile) the system refuses this user access to it
};

struct FileResult {
    FileStatus status = FileStatus::Ok;
    std::string systemText;  // the system's own text for the failure
    FileIdentity identity;   // of the file as it stands after a success
};

// Whom the reader lets at the file while it reads (Windows share modes).
enum class ReadSharing {
    DenyWriters,  // others may read meanwhile but not write (the logs)
    AllowAll,     // others may read, write and replace it (the settings file)
};

// Reads the whole file into `bytes`.
FileResult ReadWholeFile(const std::string& path, std::string& bytes, ReadSharing sharing = ReadSharing::DenyWriters);

// Reads the whole file into `bytes` only when it is a regular file of at most
// `limit` bytes; nothing else is read, and nothing blocks, whatever stands at
// the name (a pipe without a writer, a device without end). A link at `path`
// is followed one level, to the file ReplaceWholeFile would replace; a link
// found there is not followed (POSIX). On Windows a link or junction at
// `path` is not followed at all, as ReplaceWholeFile replaces it. Refused
// when the system denies this user access (to the file or, POSIX, to its folder).
FileResult ReadSmallFile(const std::string& path, std::string& bytes, uint64_t limit);

// Whether the file can be opened for reading (Missing when there is none),
// without reading it.
FileResult CheckReadable(const std::string& path);

// What a replacement promises beyond a whole file for every reader.
enum class Durability {
    // Flushed to the disk before the rename: after a power cut the file holds
    // the old or the new bytes.
    SurvivesPowerCut,
    // No flush: while the system runs, readers meet the old or the new bytes,
    // never a mixture; after a power cut the file may be empty. For a file that
    // the next change rewrites anyway and that means nothing after a restart.
    WhileRunning,
};

// What a replacement does with a link standing at the file's name.
enum class LinkAtName {
    // POSIX: followed one level (a link in the programs' folder to where the
    // file really lives). Windows: replaced.
    FollowOneLevel,
    // Replaced by the new file and never followed, on both: the file lives in
    // a folder that other accounts write.
    Replace,
};

// Gives the file exactly `bytes`, creating it when missing. Writes a temporary
// file in the same folder and renames it over the file (flushing it first as
// `durability` asks), so a crash leaves either the old or the new content.
// The file must be writable and, on Windows, not held open by another program
// (CannotCreate). After a failure the file is as it was. The new file gets
// `rights` from its creation on, so the rename never exposes it.
FileResult ReplaceWholeFile(const std::string& path, std::string_view bytes, FileRights rights = FileRights::FromFolder,
    Durability durability = Durability::SurvivesPowerCut, LinkAtName link = LinkAtName::FollowOneLevel);

// Appends `bytes` to the file as it stands and flushes them, creating it when
// missing. When the file does not end with a line end (another program cut
// or edited it), CR LF goes first, so the bytes begin a line of their own.
// The file is opened without sharing (Windows) for the time of the write.
// After a ShortWrite the file is cut back to its former length where the
// system allows it.
FileResult AppendOnNewLine(const std::string& path, std::string_view bytes);

// Removes temporaries of ReplaceWholeFile that a crash left beside `path`.
void RemoveLeftoverTemporaries(const std::string& path);

// The file that the writes to `path` land in. POSIX: a link at `path` is
// followed one level, as ReplaceWholeFile follows it (the Debian package's
// logs are links in the programs' folder to /var/log); Windows: `path`.
std::string WrittenPath(const std::string& path);

// The size of the file at `path` (followed through links on POSIX), opening
// nothing; none when nothing, or a folder, is there, or it cannot be looked at.
std::optional<uint64_t> FileSize(const std::string& path);

// Gives the file `from` the name `to` of the same folder, replacing a file
// that stands there. CannotCreate while it cannot be renamed: on Windows
// another program holds it open without letting it be renamed or removed.
FileResult RenameReplacing(const std::string& from, const std::string& to);

}  // namespace zsr::platform
