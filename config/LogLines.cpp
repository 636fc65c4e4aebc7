/*
 * Indexes a log file by the offsets at which its lines start, then serves the text of single lines
 * from a small cache of neighbouring ones. Load runs the whole file through LineIndexer in blocks
 * and takes over the new index once the reading has succeeded. Line answers from the cache and has
 * ReadBlockAround refill it on a miss, opening the file again. The offsets hold for the file as
 * Load saw it, so a file that has changed needs another Load.
 */
#include "config/LogLines.h"

#include <algorithm>
#include <cstring>

#include "base/Error.h"
#include "platform/unobtrusive_read_file.h"
#include "platform/file_system.h"

namespace zsr::config {

namespace {

constexpr size_t kIndexBlock = 1 << 20;
// Also the size of the cache: a miss reads up to this many lines around the one asked for.
constexpr size_t kLinesPerRead = 256;

// The first CR or LF in [from, end), or end; memchr scans a word at a time.
const char* NextLineEnd(const char* from, const char* end)
{
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
    const char* limit = lf ? lf : end;
    // Looks for a CR just before the LF found, so a file without any CR is not scanned to the
    // block's end for every line.
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(limit - from)));
    return cr ? cr : limit;
}

// Notes line starts over a file read in blocks; a CR at a block's end may be
// followed by the LF of the same line end in the next block.
class LineIndexer {
public:
    explicit LineIndexer(std::vector<uint64_t>& starts) : m_starts(starts) {}

    // Blocks must come in file order without gaps, because an open line and a pending CR carry
    // over to the next call. "a\r" at offset 0 and then "\nb" at offset 2 give the starts 0 and 3,
    // the same as "a\r\nb" in one piece.
    void Feed(const char* bytes, size_t count, uint64_t offset)
    {
        // Locals, so the scan of a line's bytes stays in registers.
        bool lineOpen = m_lineOpen;
        bool afterCr = m_afterCr;
        const char* const end = bytes + count;
        const char* at = bytes;
        while (at < end) {
            // An LF right after a CR belongs to the line end already noted; without this step CR
            // LF would add an empty line.
            if (afterCr) {
                afterCr = false;
                if (*at == '\n') {
                    ++at;
                    continue;
                }
            }
            // A start is noted when a line's first byte is seen, not when the line before it ends,
            // so a final line end adds no empty line. "\n\n" gives 0 and 1.
            if (!lineOpen) {
                m_starts.push_back(offset + static_cast<uint64_t>(at - bytes));
                lineOpen = true;
            }
            at = NextLineEnd(at, end);
            if (at == end)
                break;
            afterCr = *at == '\r';
            lineOpen = false;
            ++at;
        }
        m_lineOpen = lineOpen;
        m_afterCr = afterCr;
    }

private:
    std::vector<uint64_t>& m_starts;
    bool m_lineOpen = false;
    bool m_afterCr = false;
};

}  // namespace

std::vector<uint64_t> LineStarts(const std::string& bytes)
{
    std::vector<uint64_t> starts;
    LineIndexer(starts).Feed(bytes.data(), bytes.size(), 0);
    return starts;
}

LogLines::LoadOutcome LogLines::Load(const std::string& path, std::string& failure)
{
    if (!platform::FileExists(path))
        return LoadOutcome::Missing;
    // Collected in locals, so a read that fails halfway leaves the old lines intact.
    std::vector<uint64_t> starts;
    uint64_t end = 0;
    try {
        platform::UnobtrusiveReadFile file(path);
        LineIndexer indexer(starts);
        std::vector<char> block(kIndexBlock);
        for (;;) {
            const size_t got = file.ReadAt(end, block.data(), block.size());
            if (got == 0)
                break;
            indexer.Feed(block.data(), got, end);
            end += got;
        }
    } catch (const Error& error) {
        failure = error.what();
        return LoadOutcome::Unreadable;
    }
    m_path = path;
    m_starts = std::move(starts);
    m_end = end;
    // The cached texts belong to the old index and would be served under the new line numbers.
    m_cached.clear();
    return LoadOutcome::Loaded;
}

// Although const, it may rewrite the cache, so two threads must not call it on one object at once.
std::string LogLines::Line(size_t index) const
{
    if (index >= m_starts.size())
        return {};
    if (index < m_cachedFirst || index >= m_cachedFirst + m_cached.size())
        ReadBlockAround(index);
    // Still outside the cache means the read failed and left it empty; the next call tries again.
    if (index < m_cachedFirst || index >= m_cachedFirst + m_cached.size())
        return {};
    return m_cached[index - m_cachedFirst];
}

void LogLines::ReadBlockAround(size_t index) const
{
    m_cached.clear();
    const size_t first = index - std::min(index, kLinesPerRead / 2);
    const size_t last = std::min(m_starts.size(), first + kLinesPerRead);
    m_cachedFirst = first;
    const uint64_t from = m_starts[first];
    // The last line ends at the indexed size, so text appended since then does not show.
    const uint64_t to = last < m_starts.size() ? m_starts[last] : m_end;
    std::string bytes(static_cast<size_t>(to - from), '\0');
    try {
        platform::UnobtrusiveReadFile file(m_path);
        size_t have = 0;
        while (have < bytes.size()) {
            const size_t got = file.ReadAt(from + have, bytes.data() + have, bytes.size() - have);
            if (got == 0)
                break;
            have += got;
        }
        bytes.resize(have);
    } catch (const Error&) {
        return;
    }
    for (size_t line = first; line < last; ++line) {
        const size_t begin = static_cast<size_t>(m_starts[line] - from);
        // The file has shrunk since it was indexed. An empty entry keeps m_cached in step with the
        // line numbers.
        if (begin >= bytes.size()) {
            m_cached.emplace_back();
            continue;
        }
        const size_t stop = bytes.find_first_of("\r\n", begin);
        m_cached.push_back(bytes.substr(begin, stop == std::string::npos ? std::string::npos : stop - begin));
    }
}

}  // namespace zsr::config
