// LoadLibraryEx with LOAD_LIBRARY_AS_DATAFILE: a module's resources read from its file, with none
// of its code run, and files that are not what they claim refused without reading past them.
#include "kodrin_resource_writer.h"
#include "kodrin_resources.h"
#include "kodrin_test.h"
#include "probe.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

const char kModulePath[] = K32TEST_MODULE_PATH;

std::string Data(HMODULE module, HRSRC resource)
{
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    return bytes ? std::string(bytes, SizeofResource(module, resource)) : std::string("<none>");
}

TEST(DataFile, ReadsTheResourcesAndRunsNothingOfTheModule)
{
    K32ProbeReset();
    HMODULE module = LoadLibraryExA(kModulePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_TRUE(LDR_IS_DATAFILE(module));
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_ATTACH), 0);
    EXPECT_EQ(dlopen(kModulePath, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module was mapped";

    char text[16];
    EXPECT_EQ(LoadStringA(module, 1, text, sizeof text), 6);
    EXPECT_STREQ(text, "Kodrin");
    EXPECT_EQ(Data(module, FindResourceA(module, "CONFIG", RT_RCDATA)), "abc");

    // What needs the module mapped is refused, as on Windows.
    EXPECT_EQ(GetProcAddress(module, "K32TestModuleAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    char path[256];
    EXPECT_EQ(GetModuleFileNameA(module, path, sizeof path), 0u);
    EXPECT_EQ(GetModuleHandleA("k32test_module"), nullptr);

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(FindResourceA(module, "CONFIG", RT_RCDATA), nullptr);
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_DETACH), 0);
}

TEST(DataFile, TheFlagsThatCannotBeHonouredAreRefused)
{
    K32ProbeReset();
    EXPECT_EQ(LoadLibraryExA(kModulePath, nullptr, DONT_RESOLVE_DLL_REFERENCES), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    int fd = open(kModulePath, O_RDONLY);
    EXPECT_EQ(LoadLibraryExA(
                  kModulePath, reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)), LOAD_LIBRARY_AS_DATAFILE),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    close(fd);
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_ATTACH), 0);

    // No data-file flag: an ordinary load, with its attach.
    HMODULE loaded = LoadLibraryExA(kModulePath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(LDR_IS_DATAFILE(loaded));
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_ATTACH), 1);
    FreeLibrary(loaded);
}

// A module file made here: an ELF header, its program headers and one note segment, each part of
// which a case may spoil.
struct ElfImage {
    Elf64_Ehdr header {};
    std::vector<Elf64_Phdr> programs;
    std::vector<uint8_t> notes;

    ElfImage()
    {
        memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        header.e_ident[EI_DATA] = ELFDATA2LSB;
        header.e_ident[EI_VERSION] = EV_CURRENT;
        header.e_type = ET_DYN;
        header.e_machine = EM_X86_64;
        header.e_version = EV_CURRENT;
        header.e_phoff = sizeof(Elf64_Ehdr);
        header.e_ehsize = sizeof(Elf64_Ehdr);
        header.e_phentsize = sizeof(Elf64_Phdr);
        Elf64_Phdr note {};
        note.p_type = PT_NOTE;
        note.p_flags = PF_R;
        note.p_align = 4;
        programs.push_back(note);
        notes = kodrin::ResourceNoteBytes(kodrin::ResourceTableBytes({Item("abc")}));
    }

    static kodrin::ResourceItem Item(const std::string& data)
    {
        kodrin::ResourceItem item;
        item.typeId = 10; // RT_RCDATA
        item.name = "CONFIG";
        item.data.assign(data.begin(), data.end());
        return item;
    }

    // The table's bytes inside the note: past the note's header and its owner's name.
    uint8_t* Table() { return notes.data() + 12 + 8; }
    template <typename T> void Put(uint8_t* at, T value) { memcpy(at, &value, sizeof value); }

    std::string Bytes()
    {
        header.e_phnum = static_cast<Elf64_Half>(programs.size());
        uint64_t notesAt = sizeof header + programs.size() * sizeof(Elf64_Phdr);
        for (Elf64_Phdr& program : programs) {
            if (program.p_type == PT_NOTE && program.p_offset == 0) {
                program.p_offset = notesAt;
                program.p_filesz = program.p_memsz = notes.size();
            }
        }
        std::string out(reinterpret_cast<const char*>(&header), sizeof header);
        out.append(reinterpret_cast<const char*>(programs.data()), programs.size() * sizeof(Elf64_Phdr));
        out.append(reinterpret_cast<const char*>(notes.data()), notes.size());
        return out;
    }
};

// The table's first record and the places of its fields.
constexpr size_t kRecord = sizeof(KodrinResourceTableHeader);
constexpr size_t kRecordName = kRecord + 4;
constexpr size_t kRecordDataOffset = kRecord + 16;
constexpr size_t kRecordDataSize = kRecord + 20;

struct Damage {
    const char* what;
    std::function<void(ElfImage&, std::string&)> spoil; // the image before writing, then its bytes
    DWORD error;
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.what;
}

class DamagedFiles : public testing::TestWithParam<Damage> { };

TEST_P(DamagedFiles, AreRefusedWithoutReadingPastThem)
{
    const Damage& damage = GetParam();
    TempDir dir;
    ElfImage image;
    std::string bytes;
    damage.spoil(image, bytes);
    if (bytes.empty())
        bytes = image.Bytes();
    const std::string path = dir.file("module.so");
    WriteFileBytes(path, bytes);
    SetLastError(0);
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetLastError(), damage.error);
    if (module)
        FreeLibrary(module);
}

void SpoilTable(ElfImage& image, size_t at, uint32_t value)
{
    image.Put(image.Table() + at, value);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFiles,
    testing::Values(
        Damage {"not an ELF file", [](ElfImage&, std::string& b) { b = "REGEDIT4\n\nnot a module\n"; },
            ERROR_BAD_EXE_FORMAT},
        Damage {"cut inside the header", [](ElfImage& i, std::string& b) { b = i.Bytes().substr(0, 40); },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a 32-bit file", [](ElfImage& i, std::string&) { i.header.e_ident[EI_CLASS] = ELFCLASS32; },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a big-endian file",
            [](ElfImage& i, std::string&) { i.header.e_ident[EI_DATA] = ELFDATA2MSB; }, ERROR_BAD_EXE_FORMAT},
        Damage {"program headers of another size",
            [](ElfImage& i, std::string&) { i.header.e_phentsize = 32; }, ERROR_BAD_EXE_FORMAT},
        Damage {"program headers past the end", [](ElfImage& i, std::string&) { i.header.e_phoff = 1 << 20; },
            ERROR_BAD_EXE_FORMAT},
        Damage {"more program headers than the file holds",
            [](ElfImage& i, std::string& b) {
                b = i.Bytes();
                Elf64_Half many = 1000;
                memcpy(&b[offsetof(Elf64_Ehdr, e_phnum)], &many, sizeof many);
            },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a note segment past the end",
            [](ElfImage& i, std::string&) {
                i.programs[0].p_offset = 1 << 20;
                i.programs[0].p_filesz = i.notes.size();
            },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a note segment longer than the file",
            [](ElfImage& i, std::string&) {
                i.programs[0].p_offset = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
                i.programs[0].p_filesz = i.notes.size() + 4096;
            },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a note name longer than its segment",
            [](ElfImage& i, std::string&) { i.Put<uint32_t>(i.notes.data(), 1 << 20); },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a note description longer than its segment",
            [](ElfImage& i, std::string&) { i.Put<uint32_t>(i.notes.data() + 4, 0xFFFFFFF0u); },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a table of another kind", [](ElfImage& i, std::string&) { SpoilTable(i, 0, 0x12345678); },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a table larger than its note", [](ElfImage& i, std::string&) { SpoilTable(i, 12, 1 << 20); },
            ERROR_BAD_EXE_FORMAT},
        Damage {"more records than the table holds",
            [](ElfImage& i, std::string&) { SpoilTable(i, 8, 0xFFFFFFFFu); }, ERROR_BAD_EXE_FORMAT},
        Damage {"data past the table",
            [](ElfImage& i, std::string&) { SpoilTable(i, kRecordDataSize, 1 << 20); }, ERROR_BAD_EXE_FORMAT},
        Damage {"data whose end wraps around",
            [](ElfImage& i, std::string&) {
                SpoilTable(i, kRecordDataOffset, 0xFFFFFFF0u);
                SpoilTable(i, kRecordDataSize, 0x20);
            },
            ERROR_BAD_EXE_FORMAT},
        Damage {"data at an odd place",
            [](ElfImage& i, std::string&) { SpoilTable(i, kRecordDataOffset, 41); }, ERROR_BAD_EXE_FORMAT},
        Damage {"a name inside the records", [](ElfImage& i, std::string&) { SpoilTable(i, kRecordName, 4); },
            ERROR_BAD_EXE_FORMAT},
        Damage {"a name that does not end",
            [](ElfImage& i, std::string&) {
                // The name is the table's only one, "CONFIG"; the data after it is overwritten too.
                uint32_t at = 0;
                memcpy(&at, i.Table() + kRecordName, sizeof at);
                size_t tableSize = i.notes.size() - 20;
                memset(i.Table() + at, 'X', tableSize - at);
            },
            ERROR_BAD_EXE_FORMAT}),
    [](const testing::TestParamInfo<Damage>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

HMODULE LoadImage(const TempDir& dir, ElfImage& image)
{
    const std::string path = dir.file("module.so");
    WriteFileBytes(path, image.Bytes());
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

TEST(DataFile, NotesOfOtherOwnersAndPaddingAreStepped)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(ElfImage&)> change;
    };
    const Case cases[] = {
        {"as made", [](ElfImage&) {}},
        {"after another owner's note and padding",
            [](ElfImage& i) {
                std::vector<uint8_t> before = {
                    4, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 'G', 'N', 'U', 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
                i.notes.insert(i.notes.begin(), before.begin(), before.end());
            }},
        {"in a segment of 8-byte alignment",
            [](ElfImage& i) {
                i.programs[0].p_align = 8;
                // The owner's name and the table are then padded to 8: 12 + 7 bytes, then the table.
                std::vector<uint8_t> table = kodrin::ResourceTableBytes({ElfImage::Item("abc")});
                std::vector<uint8_t> note(24, 0);
                uint32_t header[3] = {7, static_cast<uint32_t>(table.size()), KODRIN_RESOURCE_NOTE_TYPE};
                memcpy(note.data(), header, sizeof header);
                memcpy(note.data() + 12, "Kodrin", 7);
                note.insert(note.end(), table.begin(), table.end());
                i.notes = note;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElfImage image;
        c.change(image);
        HMODULE module = LoadImage(dir, image);
        ASSERT_NE(module, nullptr) << GetLastError();
        EXPECT_EQ(Data(module, FindResourceA(module, "CONFIG", RT_RCDATA)), "abc");
        FreeLibrary(module);
    }
}

TEST(DataFile, AFileWithoutResourcesOpensAndHasNone)
{
    TempDir dir;
    ElfImage image;
    image.programs.clear();
    image.notes.clear();
    HMODULE module = LoadImage(dir, image);
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(FindResourceA(module, "CONFIG", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    FreeLibrary(module);
}

TEST(DataFile, WhatIsNoModuleFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo.so").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder.so").c_str(), 0700), 0);
    // A note segment of 3 GB, in a file that holds it only as a hole: refused before it is read.
    ElfImage image;
    image.programs[0].p_offset = 4096;
    image.programs[0].p_filesz = 3ull << 30;
    std::string head = image.Bytes();
    int fd = open(dir.file("huge.so").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(ftruncate(fd, (3ll << 30) + 8192), 0);
    close(fd);
    struct Case {
        const char* name;
        DWORD error;
    };
    const Case cases[] = {
        {"fifo.so", ERROR_BAD_EXE_FORMAT},
        {"folder.so", ERROR_BAD_EXE_FORMAT},
        {"missing.so", ERROR_MOD_NOT_FOUND},
        {"huge.so", ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadLibraryExA(dir.file(c.name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// A table made at run time (as the fuzzers make theirs) is served with the program's resources while
// it is registered, once it has been checked as a module's would be.
TEST(RuntimeTable, IsServedWhileRegisteredAndOnlyWhenWhole)
{
    std::vector<uint8_t> table = kodrin::ResourceTableBytes({ElfImage::Item("made now")});
    std::vector<uint8_t> cut(table.begin(), table.end() - 1);
    const void* here = reinterpret_cast<const void*>(&Data);
    KodrinRegisterResources(here, cut.data(), static_cast<DWORD>(cut.size()));
    EXPECT_EQ(FindResourceA(nullptr, "CONFIG", RT_RCDATA), nullptr) << "a table cut short was taken";

    KodrinRegisterResources(here, table.data(), static_cast<DWORD>(table.size()));
    EXPECT_EQ(Data(nullptr, FindResourceA(nullptr, "CONFIG", RT_RCDATA)), "made now");
    KodrinUnregisterResources(table.data());
    EXPECT_EQ(FindResourceA(nullptr, "CONFIG", RT_RCDATA), nullptr);
}

} // namespace
