// Byte-order marks, the ISO-8859-1 switch and line-end normalisation.
#include "service/filelist/xml/InputText.h"

#include <cstring>

#include "base/Error.h"
#include "service/filelist/xml/Utf8.h"

namespace zsr::xml {

// Prepares raw bytes for parsing in three separate steps: the byte-order mark, the ISO-8859-1
// conversion and the line ends. A UTF-8 mark stays in the text and `start` skips it, while UTF-16
// is transcoded without its mark, leaving `start` at 0. The other two functions leave what lies
// before their offset untouched.
InputText DecodeByteOrderMark(std::string bytes)
{
    InputText input;
    // Past the end it yields 0x100, which equals no byte, so short or empty input matches no mark.
    const auto byteAt = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    if (byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
        input.text = std::move(bytes);
        input.start = 3;
        input.byteOrderMark = true;
        return input;
    }
    const bool bigEndian = byteAt(0) == 0xFE && byteAt(1) == 0xFF;
    const bool littleEndian = byteAt(0) == 0xFF && byteAt(1) == 0xFE;
    if (!bigEndian && !littleEndian) {
        input.text = std::move(bytes);
        return input;
    }
    size_t fault = 0;
    const std::string_view units = std::string_view(bytes).substr(2);
    // `fault` counts from after the two mark bytes, hence the 2 added for the message.
    if (!Utf16ToUtf8(units, bigEndian, input.text, fault))
        throw Error("Invalid UTF-16 sequence at byte " + std::to_string(fault + 2));
    input.byteOrderMark = true;
    return input;
}

// Codes from 0x80 up take two bytes in UTF-8, so the text can grow and is rebuilt in a new string.
void SwitchToLatin1(std::string& text, size_t offset)
{
    std::string converted(text, 0, offset);
    Latin1ToUtf8(std::string_view(text).substr(offset), converted);
    text = std::move(converted);
}

void NormalizeLineEnds(std::string& text, size_t offset)
{
    char* data = text.data();
    const size_t size = text.size();
    const void* found = offset < size ? std::memchr(data + offset, '\r', size - offset) : nullptr;
    if (!found)
        return;
    // Writing starts at the first CR, and `write` never passes `read`: "a\r\nb\rc" shrinks from 6
    // characters to "a\nb\nc", 5.
    size_t write = static_cast<size_t>(static_cast<const char*>(found) - data);
    for (size_t read = write; read < size; ++read) {
        if (data[read] == '\r') {
            data[write++] = '\n';
            if (read + 1 < size && data[read + 1] == '\n')
                ++read;
        } else {
            data[write++] = data[read];
        }
    }
    text.resize(write);
}

}  // namespace zsr::xml
