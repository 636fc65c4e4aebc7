// A program without a console of its own, as the service program is, that
// tells its caller the text of its first argument through WriteToConsole
// (with "\n" in it written as a line break), repeated as often as a second
// argument says, in one write.
#include <cstdlib>
#include <string>

#include "platform/console_output.h"

int main(int argc, char** argv)
{
    std::string text = argc > 1 ? argv[1] : "";
    for (size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;)
        text.replace(at, 2, "\n");
    std::string whole;
    for (long times = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1; times > 0; --times)
        whole += text;
    zsr::platform::WriteToConsole(whole);
    return 0;
}
