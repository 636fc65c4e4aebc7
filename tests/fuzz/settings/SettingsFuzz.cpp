// Fuzz target: Options.ini from arbitrary bytes: every key the service reads,
// numbers, switches and the protected password, and a write back in place.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/settings/IniDocument.h"
#include "common/settings/ProfileNumber.h"
#include "common/settings/ProtectedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zsr::IniDocument file(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)zsr::ProfileInteger(file.Value("ZSR", "Page"), 0);
    for (const char* section : {"Upload", "Download"}) {
        for (const char* key : {"Root", "Php", "Format", "idHeadquarters", "ProxyServer", "ProxyUsername"})
            (void)file.Value(section, key);
        (void)zsr::ProfileBoolean(file.Value(section, "disable"), false);
        (void)zsr::ProfileBoolean(file.Value(section, "EnableProxy"), false);
        (void)zsr::ProfileInteger(file.Value(section, "ProxyPort"), 0);
        if (const auto stored = file.Value(section, "ProxyPassword"))
            (void)zsr::UnprotectPasswordText(*stored);
    }
    const std::string before = file.Bytes();
    file.SetValue("Upload", "Php", "http://127.0.0.1/upload.php");
    file.SetValue("New", "Key", "value");
    (void)file.Bytes();
    // Bytes that were never written stay as they were.
    if (zsr::IniDocument(before).Bytes() != before)
        __builtin_trap();
    return 0;
}
