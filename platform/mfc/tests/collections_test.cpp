// The collections: list order and positions, blocks of nodes, arrays that grow, and serialisation.
#include "afx.h"
#include "afxcoll.h"
#include "afxtempl.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kodrin::test::TempDir;

// Walks from head to tail; GetNext returns the current item and moves pos on, to null after the
// last. A comma is added only once there is text, so the items should not be empty strings.
template <class List> std::string Joined(const List& list)
{
    std::string out;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        if (!out.empty())
            out += ",";
        out += static_cast<LPCTSTR>(list.GetNext(pos));
    }
    return out;
}

// Follows the links the other way. Comparing both walks exposes an edit that mended only one
// direction.
std::string Backwards(const CStringList& list)
{
    std::string out;
    for (POSITION pos = list.GetTailPosition(); pos;) {
        if (!out.empty())
            out += ",";
        out += static_cast<LPCTSTR>(list.GetPrev(pos));
    }
    return out;
}

// Undoes Joined: "a,b" gives a and b, with start going from 0 to 2 and then to 4, past the end. An
// empty text gives no items rather than one empty item, which is what a cleared list needs.
std::vector<std::string> Split(const std::string& joined)
{
    std::vector<std::string> items;
    for (size_t start = 0; start < joined.size();) {
        size_t comma = joined.find(',', start);
        if (comma == std::string::npos)
            comma = joined.size();
        items.push_back(joined.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// Puts the items together just as Joined does, so that a reversed vector can be compared with
// Backwards.
std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ",") + item;
    return out;
}

TEST(CListTest, EditsKeepTheOrder)
{
    // Each edit starts from a, b, c. A null position is allowed when inserting: before null means
    // at the head, and after null means at the tail.
    struct {
        const char* what;
        std::function<void(CStringList&)> edit;
        std::string expected;
    } cases[] = {
        {"add tail", [](CStringList& l) { l.AddTail("d"); }, "a,b,c,d"},
        {"add head", [](CStringList& l) { l.AddHead("z"); }, "z,a,b,c"},
        {"insert before", [](CStringList& l) { l.InsertBefore(l.Find("b"), "x"); }, "a,x,b,c"},
        {"insert before head", [](CStringList& l) { l.InsertBefore(l.GetHeadPosition(), "x"); }, "x,a,b,c"},
        {"insert after", [](CStringList& l) { l.InsertAfter(l.Find("b"), "x"); }, "a,b,x,c"},
        {"insert after tail", [](CStringList& l) { l.InsertAfter(l.GetTailPosition(), "x"); }, "a,b,c,x"},
        {"insert before null", [](CStringList& l) { l.InsertBefore(nullptr, "x"); }, "x,a,b,c"},
        {"insert after null", [](CStringList& l) { l.InsertAfter(nullptr, "x"); }, "a,b,c,x"},
        {"remove middle", [](CStringList& l) { l.RemoveAt(l.FindIndex(1)); }, "a,c"},
        {"remove head", [](CStringList& l) { EXPECT_STREQ(l.RemoveHead(), "a"); }, "b,c"},
        {"remove tail", [](CStringList& l) { EXPECT_STREQ(l.RemoveTail(), "c"); }, "a,b"},
        {"set at", [](CStringList& l) { l.SetAt(l.FindIndex(2), "C"); }, "a,b,C"},
        {"edit in place", [](CStringList& l) { l.GetHead() += "!"; }, "a!,b,c"},
        {"remove all", [](CStringList& l) { l.RemoveAll(); }, ""},
        {"append a list",
            [](CStringList& l) {
                // The list to append lives only inside the edit and the result is checked later,
                // so the nodes must be copied and not taken over by reference.
                CStringList more;
                more.AddTail("x");
                more.AddTail("y");
                l.AddTail(&more);
            },
            "a,b,c,x,y"},
        {"prepend a list",
            [](CStringList& l) {
                // A list put in front keeps its own order: x, y and not y, x as two single AddHead
                // calls would give.
                CStringList more;
                more.AddTail("x");
                more.AddTail("y");
                l.AddHead(&more);
            },
            "x,y,a,b,c"},
    };
    for (const auto& c : cases) {
        CStringList list;
        for (const char* s : {"a", "b", "c"})
            list.AddTail(s);
        c.edit(list);
        EXPECT_EQ(Joined(list), c.expected) << c.what;
        std::vector<std::string> items = Split(c.expected);
        // The expected text is split and reversed for the walk from the tail; its number of items
        // also gives the expected count.
        EXPECT_EQ(Backwards(list), Join(std::vector<std::string>(items.rbegin(), items.rend()))) << c.what;
        EXPECT_EQ(list.GetCount(), static_cast<INT_PTR>(items.size())) << c.what;
    }
}

TEST(CListTest, FindsByValueAndIndex)
{
    CStringList list;
    for (const char* s : {"a", "b", "a", "c"})
        list.AddTail(s);
    POSITION first = list.Find("a");
    // The search begins after the position given, so passing the first match finds the next one
    // and not the same again.
    POSITION second = list.Find("a", first);
    EXPECT_EQ(first, list.FindIndex(0));
    EXPECT_EQ(second, list.FindIndex(2));
    EXPECT_EQ(list.Find("a", second), nullptr);
    EXPECT_EQ(list.Find("z"), nullptr);
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_STREQ(list.GetAt(list.FindIndex(3)), "c");
}

TEST(CListTest, EmptyListAndNullPositionsThrow)
{
    CStringList list;
    // None of these adds an item, so the list is still empty for each of them.
    const std::function<void()> misuses[] = {
        [&] { list.GetHead(); },
        [&] { list.GetTail(); },
        [&] { list.RemoveHead(); },
        [&] { list.RemoveTail(); },
        [&] { list.GetAt(nullptr); },
        [&] { list.RemoveAt(nullptr); },
        [&] {
            // GetNext changes the position it is given, so it needs a variable.
            POSITION pos = nullptr;
            list.GetNext(pos);
        },
    };
    for (const auto& misuse : misuses) {
        try {
            misuse();
            ADD_FAILURE() << "misuse did not throw";
        } catch (CInvalidArgException* e) {
            e->Delete();
        }
    }
}

TEST(CListTest, StringListSharesTheStringsItHolds)
{
    CString text("shared");
    CStringList list;
    list.AddTail(text);
    // The addresses are compared, not the characters: equal pointers mean that the list holds a
    // reference to the same buffer and not a copy of the text.
    EXPECT_EQ(static_cast<LPCTSTR>(list.GetHead()), static_cast<LPCTSTR>(text));
}

// Counts the blocks of a list, which the list keeps to itself.
template <class Base> struct BlockCounter : Base {
    using Base::Base;
    // Counts by following the chain of blocks. The this-> is required because Base is a template
    // parameter, and an unqualified m_pBlocks would not be looked up in it.
    int Blocks() const
    {
        int n = 0;
        for (CPlex* block = this->m_pBlocks; block; block = block->pNext)
            n++;
        return n;
    }
};

TEST(CListTest, AllocatesNodesInBlocks)
{
    // The expected number is adds divided by blockSize, rounded up: 25 nodes in blocks of 10 need
    // 3 and 100 in blocks of 64 need 2.
    struct {
        INT_PTR blockSize;
        int adds;
        int blocks;
    } cases[] = {{10, 1, 1}, {10, 10, 1}, {10, 11, 2}, {10, 25, 3}, {1, 5, 5}, {64, 100, 2}};
    for (const auto& c : cases) {
        BlockCounter<CStringList> list(c.blockSize);
        for (int i = 0; i < c.adds; i++)
            list.AddTail("x");
        EXPECT_EQ(list.Blocks(), c.blocks) << c.blockSize << " " << c.adds;
        // Freed nodes are used again before a new block is taken.
        list.RemoveHead();
        // With 10 nodes in a block of 10 there is no spare node, so this one fits only because
        // RemoveHead gave its node back.
        list.AddTail("y");
        EXPECT_EQ(list.Blocks(), c.blocks);
        // Removing single items keeps the blocks, while emptying the list releases them all.
        list.RemoveAll();
        EXPECT_EQ(list.Blocks(), 0);
    }
    BlockCounter<CList<int, int>> numbers;
    for (int i = 0; i < 30; i++)
        numbers.AddTail(i);
    EXPECT_EQ(numbers.Blocks(), 3) << "CList's block size is 10 unless given";
}

TEST(CListTest, TemplateListHoldsValues)
{
    CList<LONG, LONG> lines(10);
    for (LONG n : {5, 9, 12})
        lines.AddTail(n);
    LONG sum = 0;
    for (POSITION pos = lines.GetHeadPosition(); pos;)
        sum += lines.GetNext(pos);
    EXPECT_EQ(sum, 26);
    EXPECT_EQ(lines.GetAt(lines.Find(9)), 9);
    EXPECT_EQ(lines.GetTail(), 12);
}

// ---- Arrays ----------------------------------------------------------------------------------------------

std::vector<DWORD> Elements(const CDWordArray& array)
{
    return std::vector<DWORD>(array.GetData(), array.GetData() + array.GetSize());
}

TEST(CArrayTest, EditsKeepTheOrder)
{
    // Each edit starts from 1, 2, 3. Writing or inserting past the end grows the array and fills
    // the gap with zeros: an insertion at 5 leaves 0 at indexes 3 and 4. Appending the array to
    // itself must read its old elements correctly although the array grows meanwhile.
    struct {
        const char* what;
        std::function<void(CDWordArray&)> edit;
        std::vector<DWORD> expected;
    } cases[] = {
        {"add", [](CDWordArray& a) { EXPECT_EQ(a.Add(4), 3); }, {1, 2, 3, 4}},
        {"insert", [](CDWordArray& a) { a.InsertAt(1, 9, 2); }, {1, 9, 9, 2, 3}},
        {"insert past end", [](CDWordArray& a) { a.InsertAt(5, 9); }, {1, 2, 3, 0, 0, 9}},
        {"remove", [](CDWordArray& a) { a.RemoveAt(0, 2); }, {3}},
        {"set at grow", [](CDWordArray& a) { a.SetAtGrow(4, 7); }, {1, 2, 3, 0, 7}},
        {"grow keeps values", [](CDWordArray& a) { a.SetSize(5); }, {1, 2, 3, 0, 0}},
        {"shrink", [](CDWordArray& a) { a.SetSize(1); }, {1}},
        {"append", [](CDWordArray& a) { a.Append(a); }, {1, 2, 3, 1, 2, 3}},
        {"add an own element while growing",
            [](CDWordArray& a) {
                // With the spare room gone the next Add has to grow the array, while the value to
                // add comes from that same array.
                a.FreeExtra();
                a.Add(a[0]);
            },
            {1, 2, 3, 1}},
        {"index",
            [](CDWordArray& a) {
                a[1] = 8;
                a.SetAt(2, a.GetAt(1) + 1);
            },
            {1, 8, 9}},
        {"remove all", [](CDWordArray& a) { a.RemoveAll(); }, {}},
    };
    for (const auto& c : cases) {
        CDWordArray array;
        for (DWORD n : {1, 2, 3})
            array.Add(n);
        c.edit(array);
        EXPECT_EQ(Elements(array), c.expected) << c.what;
        // The upper bound is the last valid index and -1 for an empty array. The size is made
        // signed before the subtraction, since an unsigned 0 minus 1 would wrap around.
        EXPECT_EQ(array.GetUpperBound(), static_cast<INT_PTR>(c.expected.size()) - 1) << c.what;
    }
}

TEST(CArrayTest, BadIndexesThrow)
{
    CDWordArray array;
    array.Add(1);
    // With one element, index 1 is the first that is out of range, and removing two from 0 goes
    // one too far. Negative values are refused even by the calls that otherwise grow the array.
    const std::function<void()> misuses[] = {
        [&] { array.GetAt(1); },
        [&] { array[-1]; },
        [&] { array.SetAt(2, 0); },
        [&] { array.RemoveAt(0, 2); },
        [&] { array.InsertAt(-1, 5); },
        [&] { array.SetSize(-1); },
        [&] { array.SetAtGrow(-1, 0); },
    };
    for (const auto& misuse : misuses) {
        try {
            misuse();
            ADD_FAILURE() << "misuse did not throw";
        } catch (CInvalidArgException* e) {
            e->Delete();
        }
    }
    // A refused call must leave the array as it was.
    EXPECT_EQ(Elements(array), std::vector<DWORD> {1});
}

TEST(CArrayTest, StringArrayMovesItsStrings)
{
    CStringArray names;
    for (int i = 0; i < 100; i++) {
        CString name;
        name.Format("name %d", i);
        names.Add(name);
    }
    names.InsertAt(0, "first");
    names.RemoveAt(50);
    // A hundred names, one inserted and one removed.
    EXPECT_EQ(names.GetSize(), 100);
    EXPECT_STREQ(names[0], "first");
    // The insertion moves name i to index i + 1, so index 50 held "name 49" and that one was
    // removed. Names before the gap stay shifted by one, and from index 50 on number and index
    // agree again.
    EXPECT_STREQ(names[49], "name 48");
    EXPECT_STREQ(names[50], "name 50");
    EXPECT_STREQ(names[99], "name 99");
    CStringArray copy;
    copy.Copy(names);
    // Changing the copy must not show in the original, even if both shared a string's buffer until
    // now.
    copy[0] = "changed";
    EXPECT_STREQ(names[0], "first");
}

// ---- Serialisation
// ------------------------------------------------------------------------------------------

template <class T> std::unique_ptr<T> RoundTrip(T& original)
{
    // Stores the object and loads it back as a new one that the caller owns. The inner scope
    // matters: its end destroys the archive, which flushes, and then closes the file, before the
    // same path is opened for reading. The type needs the extraction operator that DECLARE_SERIAL
    // gives.
    TempDir dir;
    std::string path = dir.file("collection.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << &original;
    }
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    T* loaded = nullptr;
    ar >> loaded;
    return std::unique_ptr<T>(loaded);
}

TEST(CollectionSerializationTest, ListsAndArraysRoundTrip)
{
    CStringList names;
    names.AddTail("one");
    // The explicit length keeps the NUL and the character after it.
    names.AddTail(CString("t\0o", 3));
    // 300 characters are more than the one-byte length prefix can tell, so this string goes
    // through the longer form.
    names.AddTail(std::string(300, 'l').c_str());
    auto loadedNames = RoundTrip(names);
    ASSERT_NE(loadedNames, nullptr);
    ASSERT_EQ(loadedNames->GetCount(), 3);
    EXPECT_EQ(loadedNames->GetHead(), names.GetHead());
    EXPECT_EQ(loadedNames->GetAt(loadedNames->FindIndex(1)), names.GetAt(names.FindIndex(1)));
    EXPECT_EQ(loadedNames->GetTail(), names.GetTail());

    CStringArray strings;
    strings.Add("a");
    strings.Add("");
    auto loadedStrings = RoundTrip(strings);
    ASSERT_EQ(loadedStrings->GetSize(), 2);
    EXPECT_STREQ((*loadedStrings)[0], "a");
    EXPECT_STREQ((*loadedStrings)[1], "");

    CWordArray words;
    words.Add(0xBEEF);
    EXPECT_EQ(RoundTrip(words)->GetAt(0), 0xBEEF);
}

TEST(CollectionSerializationTest, ObjectListsStoreEachObjectOnce)
{
    CDWordArray shared;
    shared.Add(42);
    CObList objects;
    objects.AddTail(&shared);
    objects.AddTail(&shared);
    // The cast picks the overload for a single object; a bare nullptr would fit the one that takes
    // a list as well.
    objects.AddTail(static_cast<CObject*>(nullptr));
    auto loaded = RoundTrip(objects);
    ASSERT_EQ(loaded->GetCount(), 3);
    CObject* first = loaded->GetHead();
    // The list does not delete the objects it points to, so the test owns the loaded array. It
    // takes it once, although two nodes point to it.
    std::unique_ptr<CObject> owned(first);
    EXPECT_EQ(loaded->GetAt(loaded->FindIndex(1)), first);
    EXPECT_EQ(loaded->GetTail(), nullptr);
    ASSERT_TRUE(first->IsKindOf(RUNTIME_CLASS(CDWordArray)));
    EXPECT_EQ(static_cast<CDWordArray*>(first)->GetAt(0), 42u);
}

} // namespace
