// What holding a folder's UsedFiles sub-folder fails with, for tests of the
// archive check on either platform.
#pragma once

#include <string>

#include "platform/held_sub_folder.h"

namespace zsr::test {

// The error text, or "" when UsedFiles of `folder` could be held.
inline std::string HoldError(const std::string& folder)
{
    try {
        platform::HeldSubFolder held(folder, "UsedFiles");
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace zsr::test
