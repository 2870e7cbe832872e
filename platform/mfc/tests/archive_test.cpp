// CArchive: the stored bytes of values, strings, classes and objects, and bad archives refused.
#include "afx.h"
#include "afxcoll.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

// A CDWordArray holding 3 and 7, archived with WriteObject.
const std::string kThreeAndSeven = "\xFF\xFF\x00\x00\x0B\x00"
                                   "CDWordArray"
                                   "\x02\x00\x03\x00\x00\x00\x07\x00\x00\x00"s;

// Gives the bytes that the callback stores, by way of a file in a temporary directory. The inner
// scope closes the file before it is read back, which matters because it is opened for exclusive
// use.
std::string Store(const std::function<void(CArchive&)>& write)
{
    TempDir dir;
    std::string path = dir.file("stored.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Closing flushes what the archive still buffers, so it has to come while the file is
        // open.
        ar.Close();
    }
    return ReadFileBytes(path);
}

// Loads from the bytes; the archive is the caller's only for the call.
void Load(const std::string& bytes, const std::function<void(CArchive&)>& read)
{
    TempDir dir;
    std::string path = dir.file("loaded.bin");
    WriteFileBytes(path, bytes);
    // The file is declared before the archive and so is destroyed after it, which leaves the
    // archive a live file to the end, even when the callback throws.
    CFile file(path.c_str(), CFile::modeRead | CFile::shareExclusive);
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// Gives the bytes as two digits and a space each, so that a failed comparison can be read. The
// loop variable is unsigned because a plain char of 0xFF could be widened to FFFFFFFF; the four
// chars of the buffer hold the digits, the space and the terminator.
std::string Hex(const std::string& bytes)
{
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        snprintf(digits, sizeof digits, "%02X ", c);
        out += digits;
    }
    return out;
}

// Copies the elements so that arrays can be compared and printed by value. For an empty array both
// pointers are equal and the vector is empty.
std::vector<DWORD> Elements(const CDWordArray& array)
{
    return std::vector<DWORD>(array.GetData(), array.GetData() + array.GetSize());
}

// ---- The bookmark file ------------------------------------------------------------------------------------

TEST(CArchiveTest, DWordArrayOfThreeAndSevenIsExactlyTwentySevenBytes)
{
    // The 27 bytes are 2 for the new-class tag, 2 for the schema, 2 for the name's length, 11 for
    // the name, 2 for the count and 8 for the two elements. The first 17 do not depend on the
    // contents, so other tests cut them out with substr(0, 17) and add their own count.
    CDWordArray lines;
    lines.Add(3);
    lines.Add(7);
    std::string bytes = Store([&](CArchive& ar) { ar.WriteObject(&lines); });
    EXPECT_EQ(Hex(bytes), Hex(kThreeAndSeven));

    Load(bytes, [](CArchive& ar) {
        // The caller owns what ReadObject returns.
        std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CDWordArray)));
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->IsKindOf(RUNTIME_CLASS(CDWordArray)));
        EXPECT_EQ(Elements(*static_cast<CDWordArray*>(object.get())), (std::vector<DWORD> {3, 7}));
    });
    // The typed extraction that DECLARE_SERIAL gives.
    Load(bytes, [](CArchive& ar) {
        CDWordArray* array = nullptr;
        ar >> array;
        // Ownership is taken before the assertion, since a failed ASSERT leaves the lambda at once
        // and would leak the array.
        std::unique_ptr<CDWordArray> owned(array);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(Elements(*array), (std::vector<DWORD> {3, 7}));
    });
}

TEST(CArchiveTest, EmptyDWordArrayIsNineteenBytes)
{
    CDWordArray lines;
    std::string bytes = Store([&](CArchive& ar) { ar << &lines; });
    // The 17 bytes that describe the class are followed by a WORD count of 0, which makes 19.
    EXPECT_EQ(bytes, kThreeAndSeven.substr(0, 17) + "\x00\x00"s);
}

TEST(CArchiveTest, LargeCountTakesTheEscape)
{
    CDWordArray lines;
    lines.SetSize(70000);
    // Neighbouring elements differ, so one that is lost or out of place shows. Element 0 is 1,
    // which gives the 01 00 00 00 expected after the count.
    for (int i = 0; i < 70000; i++)
        lines[i] = static_cast<DWORD>(i * 3 + 1);
    std::string bytes = Store([&](CArchive& ar) { ar.WriteObject(&lines); });
    // The 23 bytes are 17 for the class, 2 for the escape and 4 for the DWORD count; each element
    // adds 4.
    ASSERT_EQ(bytes.size(), 23u + 4u * 70000u);
    // 0xFFFF, then the count as a DWORD: 70000 = 0x00011170.
    EXPECT_EQ(Hex(bytes.substr(17, 10)), Hex("\xFF\xFF\x70\x11\x01\x00\x01\x00\x00\x00"s));

    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CDWordArray)));
        EXPECT_EQ(Elements(*static_cast<CDWordArray*>(object.get())), Elements(lines));
    });
}

TEST(CArchiveTest, CountsUseTheEscapeFromFFFF)
{
    // A count up to 0xFFFE fits in one WORD. 0xFFFF is itself the escape, so that count needs the
    // long form of six bytes: FF FF, then FF FF 00 00.
    struct {
        DWORD count;
        std::string bytes;
    } cases[] = {
        {0, "\x00\x00"s},
        {0xFFFE, "\xFE\xFF"s},
        {0xFFFF, "\xFF\xFF\xFF\xFF\x00\x00"s},
        {0x12345678, "\xFF\xFF\x78\x56\x34\x12"s},
    };
    for (const auto& c : cases) {
        std::string bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(Hex(bytes), Hex(c.bytes)) << c.count;
        Load(bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

// ---- Bad archives
// ------------------------------------------------------------------------------------------

int LoadCause(const std::string& bytes)
{
    // This value stays if nothing is thrown, so an archive that loads by mistake matches none of
    // the causes the tests expect.
    int cause = -1;
    Load(bytes, [&](CArchive& ar) {
        try {
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CDWordArray)));
            ADD_FAILURE() << "loaded " << Hex(bytes);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            // The exception has to tell which file was bad.
            EXPECT_STRNE(e->m_strFileName, "");
            // MFC exceptions are caught by pointer and freed with Delete by whoever handles them.
            e->Delete();
        }
    });
    return cause;
}

TEST(CArchiveTest, EveryCutOffArchiveIsRefused)
{
    // The lengths run from 1 to 26, so the cut falls in turn within or after the tag, the schema,
    // the name's length, the name, the count and the elements. The full 27 bytes are left out
    // because they load.
    for (size_t length = 1; length < kThreeAndSeven.size(); length++) {
        EXPECT_EQ(LoadCause(kThreeAndSeven.substr(0, length)), CArchiveException::endOfFile) << length;
    }
}

TEST(CArchiveTest, MalformedArchivesAreRefused)
{
    // Keeps the valid class description and replaces the count and all that follows it.
    auto withCount = [](const std::string& count) { return kThreeAndSeven.substr(0, 17) + count; };
    // Describes a new class of schema 0 under the given name. The length is a WORD whose high byte
    // is fixed at 0, so names must stay below 256 bytes. The closing zero count would complete an
    // empty array, so the name is the only thing that can be refused.
    auto withName = [](const std::string& name) {
        std::string bytes = "\xFF\xFF\x00\x00"s;
        bytes += static_cast<char>(name.size());
        bytes += '\0';
        return bytes + name + "\x00\x00"s;
    };
    // The tags 0x0001 and 0x8001 name an object and a class of index 1 while nothing has been
    // loaded yet. The big tag 0x7FFF is followed by the DWORD 0x80000005, the class bit with index
    // 5. The name with a NUL is 12 bytes long and would pass for CDWordArray if it were compared
    // only up to the NUL. The huge count is 0xFFFFFFF0 with a single element behind it.
    struct {
        const char* what;
        std::string bytes;
        int cause;
    } cases[] = {
        {"object reference to nothing", "\x01\x00"s + kThreeAndSeven.substr(2), CArchiveException::badIndex},
        {"class reference to nothing", "\x01\x80"s + kThreeAndSeven.substr(2), CArchiveException::badIndex},
        {"big tag to nothing", "\xFF\x7F\x05\x00\x00\x80"s, CArchiveException::badIndex},
        {"wrong schema", "\xFF\xFF\x01\x00"s + kThreeAndSeven.substr(4), CArchiveException::badSchema},
        {"unknown class name", withName("CDWordArrax"), CArchiveException::badClass},
        {"name of another class", withName("CWordArray"), CArchiveException::badClass},
        {"name with a NUL", withName("CDWordArray\0"s), CArchiveException::badClass},
        {"name too long to be a class", withName(std::string(100, 'C')), CArchiveException::badClass},
        {"count beyond the file", withCount("\x03\x00\x03\x00\x00\x00\x07\x00\x00\x00"s),
            CArchiveException::endOfFile},
        {"huge count", withCount("\xFF\xFF\xF0\xFF\xFF\xFF\x03\x00\x00\x00"s), CArchiveException::endOfFile},
        {"count cut off after the escape", withCount("\xFF\xFF\x01\x00"s), CArchiveException::endOfFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadCause(c.bytes), c.cause) << c.what;
}

TEST(CArchiveTest, NullTagIsANullObject)
{
    // The zero tag is the whole archive: no class and no contents follow a null object.
    Load("\x00\x00"s, [](CArchive& ar) { EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CDWordArray)), nullptr); });
}

TEST(CArchiveTest, StringLengthBeyondTheFileIsRefused)
{
    // The prefix is FF, FF FF and the DWORD 0x7FFFFFFF, with only three characters behind it. The
    // literal is split because a, b and c are hex digits and would otherwise belong to the escape
    // \x7F.
    Load("\xFF\xFF\xFF\xFF\xFF\xFF\x7F"
         "abc"s,
        [](CArchive& ar) {
            CString s;
            try {
                ar >> s;
                ADD_FAILURE() << "loaded a string longer than the file";
            } catch (CArchiveException* e) {
                EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
                e->Delete();
            }
        });
}

// ---- Values and strings ----------------------------------------------------------------------------------

TEST(CArchiveTest, ValuesAreLittleEndian)
{
    std::string bytes = Store([](CArchive& ar) {
        ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<LONG>(-2)
           << static_cast<DWORD>(0x89ABCDEF) << static_cast<short>(-3) << 'z' << 1.5f << 0.25;
    });
    // The 26 bytes hold no types and no gaps between values. The float 1.5 is 0x3FC00000 and the
    // double 0.25 is 0x3FD0000000000000, each with its low byte first.
    EXPECT_EQ(Hex(bytes),
        Hex("\x12\x56\x34\xFE\xFF\xFF\xFF\xEF\xCD\xAB\x89\xFD\xFF"
            "z\x00\x00\xC0\x3F\x00\x00\x00\x00\x00\x00\xD0\x3F"s));
    Load(bytes, [](CArchive& ar) {
        BYTE b;
        WORD w;
        LONG l;
        DWORD dw;
        short s;
        char c;
        float f;
        double d;
        // The order and the types must repeat those of the storing, because nothing in the bytes
        // would reveal a mismatch.
        ar >> b >> w >> l >> dw >> s >> c >> f >> d;
        EXPECT_EQ(b, 0x12);
        EXPECT_EQ(w, 0x3456);
        EXPECT_EQ(l, -2);
        EXPECT_EQ(dw, 0x89ABCDEFu);
        EXPECT_EQ(s, -3);
        EXPECT_EQ(c, 'z');
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, 0.25);
        try {
            // All 26 bytes are used by now, so even a single BYTE is too much.
            ar >> b;
            ADD_FAILURE() << "read past the end";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
            e->Delete();
        }
    });
}

TEST(CArchiveTest, StringsCarryTheirLengthPrefix)
{
    // Lengths up to 254 take one byte. From 255 an FF and a WORD are used, and from 0xFFFE a
    // further FF FF and a DWORD. 0xFFFD is the last length in the WORD form because 0xFFFE in that
    // place marks wide text.
    struct {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, "\x00"s},
        {254, "\xFE"s},
        {255, "\xFF\xFF\x00"s},
        {0xFFFD, "\xFF\xFD\xFF"s},
        {0xFFFE, "\xFF\xFF\xFF\xFE\xFF\x00\x00"s},
        {70000, "\xFF\xFF\xFF\x70\x11\x01\x00"s},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'a');
        // A NUL in the middle shows that the stored length counts, not the first terminator. The
        // empty string has no place for one.
        if (c.length)
            text[c.length / 2] = '\0';
        CString s(text.data(), static_cast<int>(text.size()));
        std::string bytes = Store([&](CArchive& ar) { ar << s; });
        EXPECT_EQ(Hex(bytes.substr(0, c.prefix.size())), Hex(c.prefix)) << c.length;
        EXPECT_EQ(bytes.substr(c.prefix.size()), text) << c.length;
        Load(bytes, [&](CArchive& ar) {
            // The old text must be replaced, also by the empty string of the first case.
            CString loaded("previous");
            ar >> loaded;
            EXPECT_EQ(std::string(loaded, static_cast<size_t>(loaded.GetLength())), text) << c.length;
        });
    }
}

TEST(CArchiveTest, LoadsAWideString)
{
    // 0xFF 0xFFFE marks UTF-16 text; é becomes its ANSI byte.
    Load("\xFF\xFE\xFF\x03"
         "a\x00\xE9\x00z\x00"s,
        [](CArchive& ar) {
            // The length 3 counts UTF-16 units, so six bytes of text follow it.
            CString s;
            ar >> s;
            EXPECT_STREQ(s, "a\xe9z");
        });
}

TEST(CArchiveTest, TextLinesEndAtLfOrCrAndTheByteAfter)
{
    std::string bytes = Store([](CArchive& ar) { ar.WriteString("one\r\ntwo\nthree"); });
    // WriteString adds neither a length nor a line end, unlike the insertion of a CString.
    EXPECT_EQ(bytes, "one\r\ntwo\nthree");
    Load(bytes, [](CArchive& ar) {
        CString line;
        std::vector<std::string> lines;
        // The last line counts although no line end closes it. Only the call after it returns
        // FALSE, and that call also empties the string.
        while (ar.ReadString(line))
            lines.push_back(static_cast<LPCTSTR>(line));
        EXPECT_EQ(lines, (std::vector<std::string> {"one", "two", "three"}));
        EXPECT_TRUE(line.IsEmpty());
        char buffer[8];
        EXPECT_EQ(ar.ReadString(buffer, sizeof buffer), nullptr);
    });
}

TEST(CArchiveTest, WrongDirectionThrows)
{
    // The cause names what the archive is, not what was tried: loading from a storing archive
    // gives writeOnly, and storing into a loading one gives readOnly.
    Store([](CArchive& ar) {
        WORD w;
        try {
            ar >> w;
            ADD_FAILURE() << "loaded from a storing archive";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
            e->Delete();
        }
    });
    // A whole WORD is there to be read, so the exception can come only from the direction.
    Load("\x01\x00"s, [](CArchive& ar) {
        try {
            ar << static_cast<WORD>(1);
            ADD_FAILURE() << "stored into a loading archive";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::readOnly);
            e->Delete();
        }
    });
}

TEST(CArchiveTest, DestructorFlushesAndAbortDoesNot)
{
    TempDir dir;
    std::string flushed = dir.file("flushed.bin");
    std::string aborted = dir.file("aborted.bin");
    {
        CFile file(flushed.c_str(), CFile::modeCreate | CFile::modeWrite);
        // The archive is destroyed before the file declared above it, so its destructor can still
        // write the four bytes.
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(0x01020304);
    }
    {
        CFile file(aborted.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(0x01020304);
        // The DWORD is still in the archive's buffer here and is dropped with it. The file itself
        // has been created and stays empty.
        ar.Abort();
    }
    EXPECT_EQ(ReadFileBytes(flushed), "\x04\x03\x02\x01"s);
    EXPECT_EQ(ReadFileBytes(aborted), "");
}

TEST(CArchiveTest, LoadingLeavesTheFileAfterWhatItUsed)
{
    Load(kThreeAndSeven + "tail", [](CArchive& ar) {
        std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CDWordArray)));
        // The file is fetched first because Close detaches the archive from it.
        CFile* file = ar.GetFile();
        ar.Close();
        EXPECT_EQ(ar.GetFile(), nullptr);
        char rest[8] = {};
        // The object took 27 of the 31 bytes. Whatever the archive read ahead has to be given back
        // on closing, so the file goes on at byte 27 and yields exactly four bytes.
        EXPECT_EQ(file->Read(rest, sizeof rest), 4u);
        EXPECT_STREQ(rest, "tail");
    });
}

// ---- Objects and classes ---------------------------------------------------------------------------------

TEST(CArchiveTest, LaterObjectsReferToClassesAndObjectsBefore)
{
    CDWordArray a;
    a.Add(1);
    CDWordArray b;
    CStringList names;
    names.AddTail("x");
    // A reference is a WORD holding the index, with the top bit set for a class: 0x8001 is class 1
    // and 0x0002 is object 2. Classes and objects share one numbering, which is why the list's
    // class takes 4 after object 3.
    std::string bytes
        = Store([&](CArchive& ar) { ar << &a << &b << &a << &names << static_cast<CObject*>(nullptr); });
    // Class 1 and object 2 for a; b refers to class 1 and is object 3; a again is object 2;
    // CStringList is class 4 and the list object 5.
    std::string expected = kThreeAndSeven.substr(0, 17) + "\x01\x00\x01\x00\x00\x00"s + "\x01\x80\x00\x00"s
        + "\x02\x00"s + "\xFF\xFF\x00\x00\x0B\x00"s + "CStringList" + "\x01\x00\x01x"s + "\x00\x00"s;
    EXPECT_EQ(Hex(bytes), Hex(expected));

    Load(bytes, [](CArchive& ar) {
        CObject* first = nullptr;
        CObject* second = nullptr;
        CObject* again = nullptr;
        CObject* list = nullptr;
        CDWordArray sentinel;
        // The pointer starts out non-null, so the later check proves that loading wrote the null.
        CObject* none = &sentinel;
        ar >> first >> second >> again >> list >> none;
        // Only three are owned: again is the same object as first and would be deleted twice.
        std::unique_ptr<CObject> owned[] = {std::unique_ptr<CObject>(first), std::unique_ptr<CObject>(second),
            std::unique_ptr<CObject>(list)};
        EXPECT_EQ(again, first);
        EXPECT_NE(second, first);
        EXPECT_EQ(none, nullptr);
        ASSERT_TRUE(list->IsKindOf(RUNTIME_CLASS(CStringList)));
        EXPECT_STREQ(static_cast<CStringList*>(list)->GetHead(), "x");
    });
}

TEST(CArchiveTest, ReferenceToAnObjectOfAnotherClassIsRefused)
{
    CStringList names;
    // The second insertion is only a reference to the list already stored, so its bytes carry no
    // class name to check.
    std::string bytes = Store([&](CArchive& ar) { ar << &names << &names; });
    Load(bytes, [](CArchive& ar) {
        // The list has to be loaded first, to give the reference after it something to point to.
        std::unique_ptr<CObject> list(ar.ReadObject(RUNTIME_CLASS(CStringList)));
        try {
            ar.ReadObject(RUNTIME_CLASS(CDWordArray));
            ADD_FAILURE() << "a list was taken for an array";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::badClass);
            e->Delete();
        }
    });
}

TEST(CArchiveTest, IndexesFrom7FFFTakeTheBigTags)
{
    // Fill the archive's maps with objects that are not written, so the next index is 0x7FFF.
    std::vector<std::unique_ptr<CDWordArray>> filler(0x7FFE);
    // Each filler is an object of its own, since a storing archive knows objects by address and
    // gives a repeated one its old index. The 0x7FFE of them take the indexes 1 to 0x7FFE, 0 being
    // the null object.
    for (auto& f : filler)
        f = std::make_unique<CDWordArray>();
    CDWordArray a;
    std::string bytes = Store([&](CArchive& ar) {
        for (auto& f : filler)
            ar.MapObject(f.get());
        ar << &a << &a;
    });
    // Class 0x7FFF and object 0x8000: the class comes in full, the second reference is the big tag.
    std::string expected = kThreeAndSeven.substr(0, 17) + "\x00\x00"s + "\xFF\x7F\x00\x80\x00\x00"s;
    // The reference at the end is the WORD 0x7FFF, which announces a big tag, and the DWORD
    // 0x00008000.
    EXPECT_EQ(Hex(bytes), Hex(expected));

    CDWordArray b;
    bytes = Store([&](CArchive& ar) {
        for (auto& f : filler)
            ar.MapObject(f.get());
        ar << &a << &b;
    });
    // The second object's class is index 0x7FFF: the big tag with the class bit.
    EXPECT_EQ(Hex(bytes.substr(19)), Hex("\xFF\x7F\xFF\x7F\x00\x80\x00\x00"s));

    Load(bytes, [&](CArchive& ar) {
        // Loading looks entries up by index, so nulls can fill the places. There must be as many
        // as on storing, or the indexes in the bytes would name other entries.
        for (size_t i = 0; i < filler.size(); i++)
            ar.MapObject(nullptr);
        std::unique_ptr<CObject> first(ar.ReadObject(RUNTIME_CLASS(CDWordArray)));
        std::unique_ptr<CObject> second(ar.ReadObject(RUNTIME_CLASS(CDWordArray)));
        EXPECT_NE(first, nullptr);
        EXPECT_NE(second, nullptr);
        EXPECT_NE(first, second);
    });
}

// DECLARE_DYNAMIC gives run-time type information but no way to create the object from an archive,
// which is what makes the insertion below fail.
class CNotSerial : public CObject {
    DECLARE_DYNAMIC(CNotSerial)
};
IMPLEMENT_DYNAMIC(CNotSerial, CObject)

TEST(CArchiveTest, AnObjectWithoutSerialisationCannotBeStored)
{
    CNotSerial object;
    Store([&](CArchive& ar) {
        try {
            ar << &object;
            ADD_FAILURE() << "stored an object that cannot be loaded";
        } catch (CNotSupportedException* e) {
            e->Delete();
        }
    });
}

// Loads every schema and remembers which one it saw.
class CVersioned : public CObject {
    DECLARE_SERIAL(CVersioned)
public:
    // The schema is not written here, because the archive stores it with the class. When loading,
    // it is kept for the test to look at.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_value;
            return;
        }
        m_schema = ar.GetObjectSchema();
        ar >> m_value;
    }
    WORD m_value = 0;
    // Stays 0 in an object that was never loaded.
    UINT m_schema = 0;
};
// The flag lets stored schemas other than 2 reach Serialize. Without it a differing schema is
// refused with badSchema, as happens to CDWordArray above. The flag itself is not stored: the
// bytes hold just 2.
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 2)

TEST(CArchiveTest, AVersionableClassLoadsOlderSchemas)
{
    CVersioned current;
    current.m_value = 9;
    std::string bytes = Store([&](CArchive& ar) { ar << &current; });
    EXPECT_EQ(Hex(bytes.substr(0, 6)), Hex("\xFF\xFF\x02\x00\x0A\x00"s));

    // Byte 2 is the low byte of the schema, right after the tag, so the archive now claims schema
    // 1.
    bytes[2] = 1;
    Load(bytes, [](CArchive& ar) {
        CVersioned* loaded = nullptr;
        ar >> loaded;
        std::unique_ptr<CVersioned> owned(loaded);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_schema, 1u);
        EXPECT_EQ(loaded->m_value, 9);
    });
}

} // namespace
