/*
 * Decides whether a file may be handed to the dynamic loader. OpenCheckedModule opens it without
 * blocking, requires a regular file no larger than kMaxModuleBytes, and reads it whole. It then
 * passes the bytes to CheckModuleImage. That function tests the ELF header against this build's
 * class, byte order and processor, then bounds each table and segment by the file size. Every
 * rejection sets reason and returns false or -1; only a file that passes every check comes back as
 * an open descriptor.
 */
#include "resources/ModuleFileCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vx::res {
namespace {

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
using SectionHeader = Elf64_Shdr;
constexpr unsigned char kElfClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
using SectionHeader = Elf32_Shdr;
constexpr unsigned char kElfClass = ELFCLASS32;
#endif

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kMachine = EM_ARM;
#else
constexpr uint16_t kMachine = EM_NONE; // not checked
#endif

constexpr unsigned char kByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// A table of `count` entries of `entrySize` bytes at `offset` lies inside the file.
bool tableFits(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t fileSize)
{
    // The length is compared with the room left after offset, not offset plus length with the
    // size, so an offset near 2^64 cannot wrap. For example, offset 100 with two 56-byte entries
    // in a 200-byte file gives 112 > 100, so the table does not fit.
    return offset <= fileSize && count * entrySize <= fileSize - offset;
}

bool fail(std::string& reason, const char* text)
{
    reason = text;
    return false;
}

} // namespace

bool CheckModuleImage(std::span<const uint8_t> image, std::string& reason)
{
    const uint64_t size = image.size();
    if (size < sizeof(ElfHeader))
        return fail(reason, "shorter than an ELF header");
    ElfHeader header;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return fail(reason, "not an ELF file");
    if (header.e_ident[EI_CLASS] != kElfClass || header.e_ident[EI_DATA] != kByteOrder)
        return fail(reason, "ELF class or byte order of another machine");
    if (header.e_type != ET_DYN)
        return fail(reason, "not a shared object");
    // EM_NONE stands for an unlisted processor, and in that case the machine field is not
    // compared.
    if (kMachine != EM_NONE && header.e_machine != kMachine)
        return fail(reason, "built for another processor");
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ProgramHeader)
        || !tableFits(header.e_phoff, header.e_phnum, sizeof(ProgramHeader), size))
        return fail(reason, "program headers outside the file");
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        std::memcpy(&segment, image.data() + header.e_phoff + uint64_t{i} * sizeof segment, sizeof segment);
        // With count 1 and entry size p_filesz, this checks that each segment's file bytes end
        // inside the image. The header table was bounded just above, so each read in this loop
        // stays in range.
        if (!tableFits(segment.p_offset, 1, segment.p_filesz, size))
            return fail(reason, "a segment reaches past the end of the file (truncated)");
    }
    // Section headers are optional, so only a non-zero count is bounded.
    if (header.e_shnum != 0
        && (header.e_shentsize != sizeof(SectionHeader)
            || !tableFits(header.e_shoff, header.e_shnum, sizeof(SectionHeader), size)))
        return fail(reason, "section headers outside the file (truncated)");
    return true;
}

int OpenCheckedModule(const std::string& path, std::string& reason)
{
    // Non-blocking, so that a FIFO of that name cannot stop the start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode))
        ok = fail(reason, "not a regular file");
    else if (ok && static_cast<uint64_t>(st.st_size) > kMaxModuleBytes)
        ok = fail(reason, "implausibly large");
    if (ok) {
        std::vector<uint8_t> image(static_cast<size_t>(st.st_size));
        size_t done = 0;
        // The read is retried on EINTR. Any other error, or an early end of file, stops the loop
        // with done short, which fails the file as unreadable.
        while (done < image.size()) {
            const ssize_t n = ::pread(fd, image.data() + done, image.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ok = done == image.size() ? CheckModuleImage(image, reason) : fail(reason, "cannot be read");
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace vx::res
