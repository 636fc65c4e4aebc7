/*
 * Rebuilds the table of waiting names and first-seen times at each count, so that a name keeps its
 * time while it goes on waiting and drops out once a count leaves it out.
 */
#include "service/health/BacklogAges.h"

#include <algorithm>

namespace zsr {

void BacklogAges::Update(const std::vector<std::string>& waiting, int64_t now)
{
    std::map<std::string, int64_t> since;
    for (const std::string& name : waiting) {
        const auto known = m_since.find(name);
        since.emplace(name, known == m_since.end() ? now : known->second);
    }
    m_since = std::move(since);
}

int64_t BacklogAges::OldestSince() const
{
    if (m_since.empty())
        return 0;
    return std::min_element(m_since.begin(), m_since.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->second;
}

}  // namespace zsr
