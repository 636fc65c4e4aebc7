// How the settings file is loaded for a change and put back: its lines held
// as an IniDocument, keys written into it, and the whole file replaced at
// once. The window's Apply and /set both write through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "common/settings/IniDocument.h"

namespace zsr {

// The file as it stands: empty when missing or when something that is no
// settings file stands there (`whyIgnored` says what); nothing when it exists
// but cannot be read, so its lines cannot be kept. `refused`, when given,
// tells whether the system refuses this user the file.
std::optional<IniDocument> LoadSettingsDocument(const std::string& path, std::string& whyIgnored, bool* refused = nullptr);

// Writes the keys into the held file, one after another; the file on disk
// changes only through Commit, as a whole.
class SettingsWriter {
public:
    SettingsWriter(const std::string& path, IniDocument file) : m_path(path), m_file(std::move(file)) {}

    void Write(std::string_view section, std::string_view key, std::string_view value) { m_file.SetValue(section, key, value); }

    // A password the system will not protect is not written in the clear:
    // the keys before it reach the file, then writing stops there.
    void WritePassword(std::string_view section, std::string_view password);

    // Flushed to disk and put in place by a rename: a crash leaves the old
    // file or the new one, never a torn one. The file admits only the system
    // and the administrators on Windows; on POSIX it keeps the mode and group
    // of the file it replaces.
    void Commit();

    // "Unable to write to <path>".
    Error Failure() const { return Error("Unable to write to " + m_path); }

private:
    const std::string& m_path;
    IniDocument m_file;
};

}  // namespace zsr
