/*
 * Turns a number box's text into a 32-bit value and back. Stepping reads the text through the same
 * parser, so unreadable text steps from 0.
 */
#include "config/NumberBox.h"

#include <charconv>
#include <limits>

namespace zsr::config {

int32_t NumberBoxValue(std::string_view text)
{
    // from_chars takes a minus but no plus, so one plus is dropped; "+-5" keeps it and gives 0.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

std::string NumberBoxStep(std::string_view text, int delta)
{
    const int64_t next = static_cast<int64_t>(NumberBoxValue(text)) + delta;
    // 2147483647 plus 1 is cut to its low 32 bits, giving -2147483648.
    const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(next)));
    return std::to_string(wrapped);
}

bool NumberBoxAccepts(char typed, char decimalSeparator)
{
    const auto byte = static_cast<unsigned char>(typed);
    if (byte < 0x20 || byte == 0x7F)
        return true;
    return (typed >= '0' && typed <= '9') || typed == '+' || typed == '-' || typed == decimalSeparator;
}

}  // namespace zsr::config
