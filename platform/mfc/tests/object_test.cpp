// CObject and CRuntimeClass, and the exceptions: run-time classes, creation by name, Delete.
#include "afx.h"
#include "afxcoll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// The three classes climb the macro levels. CShape knows its type but can't be created by its
// run-time class, CCircle can be created too, and CSquare can also be serialised and found by
// name.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int m_radius = 5;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
    DECLARE_SERIAL(CSquare)
public:
    double m_side = 2;
};
// The last argument is the schema number, which the run-time class keeps in m_wSchema.
IMPLEMENT_SERIAL(CSquare, CShape, 3)

TEST(CRuntimeClassTest, DescribesTheClass)
{
    CRuntimeClass* square = RUNTIME_CLASS(CSquare);
    EXPECT_STREQ(square->m_lpszClassName, "CSquare");
    // The size is that of the whole derived object, m_side included, since it describes what
    // CreateObject would allocate.
    EXPECT_EQ(square->m_nObjectSize, static_cast<int>(sizeof(CSquare)));
    EXPECT_EQ(square->m_wSchema, 3u);
    EXPECT_EQ(square->m_pBaseClass, RUNTIME_CLASS(CShape));
    // 0xFFFF marks a class that was not declared serialisable. CSquare has 3 in the same field.
    EXPECT_EQ(RUNTIME_CLASS(CShape)->m_wSchema, 0xFFFFu);
    // CObject is the root: the null base ends the chain that IsKindOf climbs.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
}

TEST(CRuntimeClassTest, KnowsWhatDerivesFromWhat)
{
    CSquare square;
    CCircle circle;
    // Held as plain CObject pointers, so the answers below have to come from the objects' own
    // run-time classes and not from their declared types.
    CObject* shapes[] = {&square, &circle};
    for (CObject* shape : shapes) {
        EXPECT_TRUE(shape->IsKindOf(RUNTIME_CLASS(CObject)));
        EXPECT_TRUE(shape->IsKindOf(RUNTIME_CLASS(CShape)));
        EXPECT_FALSE(shape->IsKindOf(RUNTIME_CLASS(CException)));
    }
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_FALSE(square.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(circle.GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    // Serialisable means having a real schema: CSquare has its 3, while DYNCREATE alone gives
    // CCircle none.
    EXPECT_TRUE(square.IsSerializable());
    EXPECT_FALSE(circle.IsSerializable());

    // The checked cast gives back the same object when the class fits and null when it doesn't. A
    // null pointer is also accepted and stays null, so callers needn't test before casting.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, shapes[0]), &square);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, shapes[1]), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, static_cast<CObject*>(nullptr)), nullptr);

    // The library's collections take part in the same scheme. The two array classes are siblings,
    // so neither counts as the other however alike they are.
    CDWordArray array;
    EXPECT_TRUE(array.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(array.IsKindOf(RUNTIME_CLASS(CWordArray)));
}

TEST(CRuntimeClassTest, CreatesObjectsOfDynamicClasses)
{
    // CreateObject hands over a heap object that the caller owns. Deleting it through CObject
    // works because that destructor is virtual.
    std::unique_ptr<CObject> circle(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    // The 5 comes from the member's initialiser, so it shows that the constructor ran and the
    // memory wasn't merely set aside.
    EXPECT_EQ(static_cast<CCircle*>(circle.get())->m_radius, 5);
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr) << "a class without DYNCREATE is not created";
}

TEST(CRuntimeClassTest, FindsSerialisableClassesByName)
{
    // Compared by address: the lookup returns the very object that RUNTIME_CLASS names, not an
    // equal description.
    EXPECT_EQ(CRuntimeClass::FromName("CSquare"), RUNTIME_CLASS(CSquare));
    EXPECT_EQ(CRuntimeClass::FromName("CDWordArray"), RUNTIME_CLASS(CDWordArray));
    EXPECT_EQ(CRuntimeClass::FromName("CStringList"), RUNTIME_CLASS(CStringList));
    EXPECT_EQ(CRuntimeClass::FromName("CCircle"), nullptr) << "only serialisable classes are listed";
    // Names are compared with case, and a null name finds nothing.
    EXPECT_EQ(CRuntimeClass::FromName("csquare"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

TEST(CRuntimeClassTest, AClassLeavesTheListWithItsModule)
{
    // Filled by hand in field order: name, size, schema 1, no creating function, base class, and
    // an empty link to the next class. It is static so that it outlives its place in the list.
    static CRuntimeClass transient
        = {"CTransient", sizeof(CObject), 1, nullptr, RUNTIME_CLASS(CObject), nullptr};
    {
        // The registration's lifetime plays the part of a loaded module: constructing it lists the
        // class, and the end of the scope takes it off again.
        AFX_CLASSINIT registration(&transient);
        EXPECT_EQ(CRuntimeClass::FromName("CTransient"), &transient);
        EXPECT_EQ(CRuntimeClass::FromName("CSquare"), RUNTIME_CLASS(CSquare));
    }
    EXPECT_EQ(CRuntimeClass::FromName("CTransient"), nullptr);
    // Taking one class out must leave its neighbours linked, so a class that was there before is
    // looked up again.
    EXPECT_EQ(CRuntimeClass::FromName("CSquare"), RUNTIME_CLASS(CSquare));
}

// ---- Exceptions
// --------------------------------------------------------------------------------------------

TEST(CExceptionTest, ThrownAsPointersAndCaughtAsTheirBase)
{
    // Pairs each throwing function with the class its exception must have.
    struct {
        std::function<void()> raise;
        CRuntimeClass* expected;
    } cases[] = {
        {[] { AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, "out.txt"); },
            RUNTIME_CLASS(CFileException)},
        {[] { AfxThrowArchiveException(CArchiveException::badSchema, "in.bmk"); },
            RUNTIME_CLASS(CArchiveException)},
        {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException)},
        {[] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException)},
        {[] { AfxThrowInvalidArgException(); }, RUNTIME_CLASS(CInvalidArgException)},
        {[] { AfxThrowUserException(); }, RUNTIME_CLASS(CUserException)},
        {[] { AfxThrowResourceException(); }, RUNTIME_CLASS(CResourceException)},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            // Reached just when the function returned normally, so a helper that fails to throw is
            // reported and not passed over.
            ADD_FAILURE() << c.expected->m_lpszClassName << " was not thrown";
        } catch (CException* e) {
            // GetRuntimeClass has to match exactly, where IsKindOf would also accept a class
            // further down.
            EXPECT_EQ(e->GetRuntimeClass(), c.expected);
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
            // Delete and not the delete operator: the exception itself knows whether it may be
            // freed, and the memory exception may not.
            e->Delete();
        }
    }
}

TEST(CExceptionTest, CarriesCauseAndName)
{
    try {
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, "out.txt");
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        EXPECT_EQ(e->m_lOsError, ERROR_DISK_FULL);
        EXPECT_STREQ(e->m_strFileName, "out.txt");
        e->Delete();
    }
    try {
        AfxThrowArchiveException(CArchiveException::badSchema, "in.bmk");
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
        EXPECT_STREQ(e->m_strFileName, "in.bmk");
        e->Delete();
    }
}

TEST(CExceptionTest, MemoryExceptionIsKeptForReuse)
{
    CException* first = nullptr;
    CException* second = nullptr;
    try {
        AfxThrowMemoryException();
    } catch (CException* e) {
        // The address is kept past Delete for the comparison with the second throw.
        first = e;
        e->Delete();
    }
    try {
        AfxThrowMemoryException();
    } catch (CException* e) {
        second = e;
        e->Delete();
    }
    EXPECT_EQ(first, second) << "no memory is needed to report that there is none";
    // Reading the object after Delete works because m_bAutoDelete is false, which makes Delete
    // leave it in place.
    EXPECT_FALSE(first->m_bAutoDelete);
}

TEST(CExceptionTest, ErrorMessagesNameTheFileAndFitTheBuffer)
{
    // Built on the stack, so it is not passed to Delete.
    CFileException notFound(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\src\\main.cpp");
    char message[128];
    // Any value but 0 would do: the zero found afterwards shows that the call wrote to it.
    UINT help = 99;
    ASSERT_TRUE(notFound.GetErrorMessage(message, sizeof message, &help));
    EXPECT_NE(std::string(message).find("C:\\src\\main.cpp"), std::string::npos) << message;
    EXPECT_EQ(help, 0u);

    // Eight bytes hold seven characters and the terminator. The message is cut to its first seven,
    // and the call still reports success.
    char small[8];
    ASSERT_TRUE(notFound.GetErrorMessage(small, sizeof small));
    EXPECT_EQ(strlen(small), sizeof small - 1);
    EXPECT_EQ(std::string(message).substr(0, 7), small);

    CArchiveException badClass(CArchiveException::badClass, "x.bmk");
    ASSERT_TRUE(badClass.GetErrorMessage(message, sizeof message));
    EXPECT_NE(std::string(message).find("x.bmk"), std::string::npos) << message;

    CMemoryException memory;
    EXPECT_TRUE(memory.GetErrorMessage(message, sizeof message));
    EXPECT_GT(strlen(message), 0u);
}

TEST(CExceptionTest, OsErrorsMapToCauses)
{
    // Several errors may share a cause: both disk-full codes give diskFull, and an invalid handle
    // counts as fileNotFound. The last row stands for errors without a cause of their own, which
    // become generic.
    struct {
        LONG error;
        int cause;
    } cases[] = {
        {NO_ERROR, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_INVALID_HANDLE, CFileException::fileNotFound},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_FILE_EXISTS, CFileException::accessDenied},
        {ERROR_NOT_SUPPORTED, CFileException::generic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << c.error;
}

} // namespace
