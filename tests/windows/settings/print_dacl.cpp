// "print_dacl <path>": the file's DACL entries in words (tests/support/win32/
// FileDacl.h), one per line; exit code 1 when it cannot be read.
#include <cstdio>

#include "tests/support/win32/FileDacl.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const zsr::test::DaclInWords dacl = zsr::test::FileDacl(argv[1]);
    if (!dacl.error.empty()) {
        std::fprintf(stderr, "%s\n", dacl.error.c_str());
        return 1;
    }
    for (const std::string& entry : dacl.entries)
        std::printf("%s\n", entry.c_str());
    return 0;
}
