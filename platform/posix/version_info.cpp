// POSIX (ELF): the version lives in the note section ".note.zsr.version" of the
// program file: one note named "ZSR", type 1, whose descriptor holds the four
// numbers as 32-bit words. Found through the section headers.
#include "platform/version_info.h"

#include <elf.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <vector>

namespace zsr::platform {

namespace {

// Reads a program's version numbers out of its ELF file and gives an empty result for whatever
// does not fit. ReadFileVersion checks the identification bytes and picks the 32-bit or 64-bit
// layout; ReadFromSections goes from the file header through the section table and the name table
// to the named section; FindVersionNote searches that section's bytes. Sizes taken from the file
// are checked against its length before buffers are made for them.
constexpr char kSectionName[] = ".note.zsr.version";
constexpr char kNoteName[] = "ZSR";
constexpr uint32_t kNoteType = 1;

bool ReadAt(std::ifstream& file, uint64_t offset, void* buffer, size_t size)
{
    // An earlier read that ran into the end leaves the stream in a failed state, in which seekg
    // would not move.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return static_cast<size_t>(file.gcount()) == size;
}

uint64_t AlignTo4(uint64_t value) { return (value + 3) & ~uint64_t {3}; }

// The version note among the notes of one section's bytes.
std::optional<FileVersion> FindVersionNote(const std::vector<char>& notes)
{
    uint64_t offset = 0;
    // Each note starts with three words: name size, descriptor size and type. With a name of 4
    // bytes and a descriptor of 16, the name lies at 12, the descriptor at 16 and the next note at
    // 32.
    while (offset + 12 <= notes.size()) {
        uint32_t header[3];
        std::memcpy(header, notes.data() + offset, sizeof header);
        const uint64_t nameSize = header[0];
        const uint64_t descSize = header[1];
        const uint64_t nameOffset = offset + 12;
        const uint64_t descOffset = nameOffset + AlignTo4(nameSize);
        // Both sizes are 32-bit values widened to 64 bits, so this sum cannot wrap.
        if (descOffset + descSize > notes.size())
            return std::nullopt;
        // sizeof counts the terminating zero, so the stored name size must be 4.
        const bool ours = nameSize == sizeof kNoteName && header[2] == kNoteType
            && std::memcmp(notes.data() + nameOffset, kNoteName, sizeof kNoteName) == 0;
        if (ours && descSize == 4 * sizeof(uint32_t)) {
            uint32_t numbers[4];
            std::memcpy(numbers, notes.data() + descOffset, sizeof numbers);
            return FileVersion {static_cast<uint16_t>(numbers[0]), static_cast<uint16_t>(numbers[1]),
                static_cast<uint16_t>(numbers[2]), static_cast<uint16_t>(numbers[3])};
        }
        offset = descOffset + AlignTo4(descSize);
    }
    return std::nullopt;
}

template <typename Header, typename SectionHeader>
std::optional<FileVersion> ReadFromSections(std::ifstream& file, uint64_t fileSize)
{
    Header header;
    if (!ReadAt(file, 0, &header, sizeof header) || header.e_shentsize != sizeof(SectionHeader)
        || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    // Sizes come from the file; a damaged one must not make us allocate beyond it.
    const auto fits = [fileSize](uint64_t offset, uint64_t size) {
        // Subtracting after the first test avoids offset + size, which could wrap past 64 bits and
        // look small.
        return offset <= fileSize && size <= fileSize - offset;
    };
    if (!fits(header.e_shoff, uint64_t {header.e_shnum} * sizeof(SectionHeader)))
        return std::nullopt;
    std::vector<SectionHeader> sections(header.e_shnum);
    if (!ReadAt(file, header.e_shoff, sections.data(), sections.size() * sizeof(SectionHeader)))
        return std::nullopt;
    const SectionHeader& names = sections[header.e_shstrndx];
    if (!fits(names.sh_offset, names.sh_size))
        return std::nullopt;
    // The extra zero ends a last name that the table itself leaves unterminated, so strcmp stays
    // inside the buffer.
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!ReadAt(file, names.sh_offset, nameTable.data(), names.sh_size))
        return std::nullopt;
    for (const SectionHeader& section : sections) {
        if (section.sh_name >= names.sh_size || std::strcmp(nameTable.data() + section.sh_name, kSectionName) != 0)
            continue;
        if (!fits(section.sh_offset, section.sh_size))
            return std::nullopt;
        std::vector<char> notes(section.sh_size);
        if (!ReadAt(file, section.sh_offset, notes.data(), notes.size()))
            return std::nullopt;
        // The first section of that name decides, even when it holds no matching note.
        return FindVersionNote(notes);
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(const std::string& path)
{
    // Opened at the end so that tellg gives the file's length.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const uint64_t fileSize = static_cast<uint64_t>(file.tellg());
    unsigned char ident[EI_NIDENT];
    if (!ReadAt(file, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    // Only files of this machine's byte order: the program reads its own file.
    const bool nativeOrder = (ident[EI_DATA] == ELFDATA2LSB) == (std::endian::native == std::endian::little);
    if (!nativeOrder)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return ReadFromSections<Elf64_Ehdr, Elf64_Shdr>(file, fileSize);
    if (ident[EI_CLASS] == ELFCLASS32)
        return ReadFromSections<Elf32_Ehdr, Elf32_Shdr>(file, fileSize);
    return std::nullopt;
}

}  // namespace zsr::platform
