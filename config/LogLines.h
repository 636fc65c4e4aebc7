// The lines of one log file as the window's list shows them: the file is read
// once to note where each line starts, and a line's text is read from the
// file only when the list asks for it, so a log of millions of lines opens at
// once. The file is opened only for the moment of each read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zsr::config {

class LogLines {
public:
    enum class LoadOutcome { Loaded, Missing, Unreadable };

    // Replaces the lines by those of the file at `path`. A missing or
    // unreadable file leaves the lines as they were; `failure` then gets the
    // system's text for an unreadable one.
    LoadOutcome Load(const std::string& path, std::string& failure);

    size_t Count() const { return m_starts.size(); }
    // Line `index` without its end; empty when the file can no longer give it.
    std::string Line(size_t index) const;

private:
    void ReadBlockAround(size_t index) const;

    std::string m_path;
    std::vector<uint64_t> m_starts;
    uint64_t m_end = 0;  // size of the file when it was indexed
    // The last block read, for a list that asks line after line.
    mutable size_t m_cachedFirst = 0;
    mutable std::vector<std::string> m_cached;
};

// Where lines start in `bytes`: lines end at CR LF, a lone CR or a lone LF;
// a final line without an end counts, an empty file has none.
std::vector<uint64_t> LineStarts(const std::string& bytes);

}  // namespace zsr::config
