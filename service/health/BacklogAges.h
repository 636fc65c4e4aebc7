// How long each waiting file of a backlog has waited, counted from when the
// service first saw it waiting: a copy often keeps a file's old modification
// time, so that time says nothing. A restart counts anew.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zsr {

class BacklogAges {
public:
    // The names waiting at `now`: a name not seen before waits from `now`, a
    // name no longer given is forgotten.
    void Update(const std::vector<std::string>& waiting, int64_t now);
    // A name that waits no more, until the next update.
    void Remove(const std::string& name) { m_since.erase(name); }

    uint64_t Count() const { return m_since.size(); }
    // Since when the oldest has waited; 0 when none waits.
    int64_t OldestSince() const;

private:
    std::map<std::string, int64_t> m_since;
};

}  // namespace zsr
