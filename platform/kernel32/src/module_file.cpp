#include "module_file.h"

#include "resource_table.h"

#include "winerror.h"

#include <cerrno>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kodrin {

namespace {

// More notes than any module of ours carries (the add-in's resources are a few hundred kilobytes).
constexpr uint64_t kMaxNoteBytes = 64 << 20;
constexpr uint16_t kMaxProgramHeaders = 4096;

class File {
public:
    explicit File(int fd)
        : m_fd(fd)
    {
    }
    ~File()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int fd() const { return m_fd; }

    // Exactly size bytes at offset, or false.
    bool ReadAt(uint64_t offset, void* out, size_t size) const
    {
        auto* to = static_cast<uint8_t*>(out);
        while (size > 0) {
            ssize_t n = pread(m_fd, to, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            to += n;
            offset += static_cast<uint64_t>(n);
            size -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

DWORD OpenError(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_MOD_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_BAD_EXE_FORMAT;
    }
}

bool IsOurKind(const Elf64_Ehdr& header)
{
    return memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64
        && header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_ident[EI_VERSION] == EV_CURRENT;
}

} // namespace

DWORD ReadModuleNotes(const std::string& path, ModuleNotes& notes)
{
    notes.segments.clear();
    // O_NONBLOCK: a FIFO in the module's place must not hold the open; fstat refuses it below.
    File file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0)
        return OpenError(errno);
    struct stat st;
    if (fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_BAD_EXE_FORMAT;
    const auto fileSize = static_cast<uint64_t>(st.st_size);

    Elf64_Ehdr header;
    if (fileSize < sizeof header || !file.ReadAt(0, &header, sizeof header) || !IsOurKind(header))
        return ERROR_BAD_EXE_FORMAT;
    if (header.e_phnum == 0)
        return ERROR_SUCCESS; // a file without program headers has nothing to show
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum >= PN_XNUM
        || header.e_phnum > kMaxProgramHeaders)
        return ERROR_BAD_EXE_FORMAT;
    const uint64_t tableBytes = uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    if (header.e_phoff > fileSize || tableBytes > fileSize - header.e_phoff)
        return ERROR_BAD_EXE_FORMAT;
    std::vector<Elf64_Phdr> programHeaders(header.e_phnum);
    if (!file.ReadAt(header.e_phoff, programHeaders.data(), tableBytes))
        return ERROR_BAD_EXE_FORMAT;

    uint64_t total = 0;
    for (const Elf64_Phdr& segment : programHeaders) {
        if (segment.p_type != PT_NOTE || segment.p_filesz == 0)
            continue;
        if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
            return ERROR_BAD_EXE_FORMAT;
        if (segment.p_filesz > kMaxNoteBytes - total)
            return ERROR_NOT_ENOUGH_MEMORY;
        total += segment.p_filesz;
        ModuleNotes::Segment read;
        read.alignment = segment.p_align == 8 ? 8 : 4;
        read.bytes.resize(static_cast<size_t>(segment.p_filesz));
        if (!file.ReadAt(segment.p_offset, read.bytes.data(), read.bytes.size()))
            return ERROR_BAD_EXE_FORMAT;
        bool whole = true;
        bool walked = ForEachResourceNote(read.bytes.data(), read.bytes.size(), read.alignment,
            [&](const uint8_t* table, size_t size) { whole = whole && IsResourceTable(table, size); });
        if (!walked || !whole)
            return ERROR_BAD_EXE_FORMAT;
        notes.segments.push_back(std::move(read));
    }
    return ERROR_SUCCESS;
}

} // namespace kodrin
