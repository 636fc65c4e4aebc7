// One entry of a log: the time text it was made at, its title and its
// description, bytes as held. The service writes them (service/logs); the
// companions and windows read them back.
#pragma once

#include <string>

namespace zsr {

struct LogEntry {
    std::string Time;
    std::string Title;
    std::string Description;
};

}  // namespace zsr
