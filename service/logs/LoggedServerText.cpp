/*
 * Passes short server texts through and cuts longer ones, the note coming on top of the limit.
 */
#include "service/logs/LoggedServerText.h"

namespace zsr {

std::string LoggedServerText(const std::string& text)
{
    if (text.size() <= kLoggedServerTextLimit)
        return text;
    return text.substr(0, kLoggedServerTextLimit) + kLoggedServerTextCutNote;
}

}  // namespace zsr
