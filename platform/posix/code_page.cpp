// POSIX: the code set of the environment's locale (LC_ALL, LC_CTYPE, LANG),
// asked once without touching the process's own locale; one iconv descriptor
// converts every text after that.
#include "platform/code_page.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace zsr::platform {
namespace {

std::string EnvironmentCodeSet()
{
    const locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (environment == static_cast<locale_t>(0))
        return "ANSI_X3.4-1968";
    const std::string codeSet = nl_langinfo_l(CODESET, environment);
    freelocale(environment);
    return codeSet;
}

bool PassesUnchanged(const std::string& codeSet)
{
    for (const char* name : {"UTF-8", "UTF8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"}) {
        if (strcasecmp(codeSet.c_str(), name) == 0)
            return true;
    }
    return false;
}

// Length of the UTF-8 sequence that begins with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

struct SystemCodePage::Converter {
    explicit Converter(iconv_t descriptor) : handle(descriptor) {}
    ~Converter() { iconv_close(handle); }
    iconv_t handle;
};

SystemCodePage::SystemCodePage()
{
    const std::string codeSet = EnvironmentCodeSet();
    if (PassesUnchanged(codeSet))
        return;
    const iconv_t descriptor = iconv_open(codeSet.c_str(), "UTF-8");
    if (descriptor != reinterpret_cast<iconv_t>(-1))
        m_converter = std::make_unique<Converter>(descriptor);
}

SystemCodePage::~SystemCodePage() = default;

std::string SystemCodePage::FromUtf8(std::string utf8)
{
    if (!m_converter || utf8.empty())
        return utf8;
    const iconv_t converter = m_converter->handle;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per text
    std::string out;
    out.reserve(utf8.size());
    char buffer[4096];
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char* next = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
        out.append(buffer, static_cast<size_t>(next - buffer));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // A character the code set lacks (or a broken sequence): one '?'.
            out += '?';
            const size_t skip = std::min(inLeft, SequenceLength(static_cast<unsigned char>(*in)));
            in += skip;
            inLeft -= skip;
        }
    }
    return out;
}

std::string Utf8ToSystemCodePage(const std::string& utf8) { return SystemCodePage().FromUtf8(utf8); }

}  // namespace zsr::platform
