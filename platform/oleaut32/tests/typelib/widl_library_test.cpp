// A library the peer compiler wrote (widl/kinds.tlb, from widl/kinds.idl): constants, arrays,
// nested arrays, records and aliases all come back as the system's reader gives them.
#include "typelib_testing.h"

#include <gtest/gtest.h>

namespace kodrin::test {
namespace {

class WidlKinds : public testing::Test {
protected:
    void SetUp() override
    {
        HRESULT hr = E_FAIL;
        m_lib = LoadLibraryFile(KODRIN_WIDL_KINDS_TLB, &hr);
        ASSERT_EQ(hr, S_OK);
    }
    ComRef<ITypeInfo> Type(const char* name) { return TypeNamed(m_lib.get(), name); }

    ComRef<ITypeLib> m_lib;
};

struct VarDescHolder {
    ITypeInfo* info;
    VARDESC* desc = nullptr;
    ~VarDescHolder()
    {
        if (desc)
            info->ReleaseVarDesc(desc);
    }
};

TEST_F(WidlKinds, EveryTypeComesBackWithItsKind)
{
    struct Case {
        const char* name;
        TYPEKIND kind;
        WORD funcs, vars;
        ULONG size;
    };
    const Case cases[] = {
        {"SaveStatus", TKIND_ENUM, 0, 4, 4},
        {"Count", TKIND_ALIAS, 0, 0, 4},
        {"Cell", TKIND_RECORD, 0, 1, 8},
        {"Grid", TKIND_RECORD, 0, 5, 72},
        {"IKinds", TKIND_DISPATCH, 2, 0, sizeof(void*)},
        {"DKindsEvents", TKIND_DISPATCH, 2, 0, sizeof(void*)},
        {"Kind", TKIND_COCLASS, 0, 0, sizeof(void*)},
    };
    ASSERT_EQ(m_lib->GetTypeInfoCount(), std::size(cases));
    for (const Case& c : cases) {
        ComRef<ITypeInfo> info = Type(c.name);
        ASSERT_TRUE(info) << c.name;
        TYPEATTR a = AttrOf(info.get());
        EXPECT_EQ(a.typekind, c.kind) << c.name;
        EXPECT_EQ(a.cVars, c.vars) << c.name;
        EXPECT_EQ(a.cbSizeInstance, c.size) << c.name;
        if (c.kind != TKIND_DISPATCH) {
            EXPECT_EQ(a.cFuncs, c.funcs) << c.name;
        }
    }
    EXPECT_EQ(AttrOf(Type("Count").get()).tdescAlias.vt, VT_I4);
}

TEST_F(WidlKinds, EnumMembersAreConstantsWithTheirValues)
{
    ComRef<ITypeInfo> status = Type("SaveStatus");
    struct Case {
        const char* name;
        LONG value;
    };
    const Case cases[]
        = {{"dsSaveSucceeded", 1}, {"dsSaveCanceled", 2}, {"dsLarge", 0x12345678}, {"dsNegative", -3}};
    for (UINT i = 0; i < std::size(cases); ++i) {
        VarDescHolder v {status.get()};
        ASSERT_EQ(status->GetVarDesc(i, &v.desc), S_OK);
        EXPECT_EQ(v.desc->varkind, VAR_CONST);
        EXPECT_EQ(NameOf(status.get(), v.desc->memid), cases[i].name);
        ASSERT_NE(v.desc->lpvarValue, nullptr);
        VARIANT as4;
        VariantInit(&as4);
        ASSERT_EQ(VariantChangeType(&as4, v.desc->lpvarValue, 0, VT_I4), S_OK);
        EXPECT_EQ(as4.lVal, cases[i].value) << cases[i].name;
    }
    VARDESC* none = nullptr;
    EXPECT_EQ(status->GetVarDesc(4, &none), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(WidlKinds, ArraysKeepTheirBoundsAndElementsNestedOrNot)
{
    ComRef<ITypeInfo> grid = Type("Grid");
    VarDescHolder table {grid.get()};
    ASSERT_EQ(grid->GetVarDesc(1, &table.desc), S_OK);
    EXPECT_EQ(table.desc->varkind, VAR_PERINSTANCE);
    EXPECT_EQ(table.desc->oInst, 4u);
    const TYPEDESC& t = table.desc->elemdescVar.tdesc;
    ASSERT_EQ(t.vt, VT_CARRAY);
    ASSERT_EQ(t.lpadesc->cDims, 2);
    EXPECT_EQ(t.lpadesc->rgbounds[0].cElements, 3u);
    EXPECT_EQ(t.lpadesc->rgbounds[1].cElements, 4u);
    EXPECT_EQ(t.lpadesc->rgbounds[0].lLbound, 0);
    EXPECT_EQ(t.lpadesc->tdescElem.vt, VT_I2);

    // An array of records that hold arrays themselves.
    VarDescHolder rows {grid.get()};
    ASSERT_EQ(grid->GetVarDesc(2, &rows.desc), S_OK);
    const TYPEDESC& r = rows.desc->elemdescVar.tdesc;
    ASSERT_EQ(r.vt, VT_CARRAY);
    EXPECT_EQ(r.lpadesc->rgbounds[0].cElements, 2u);
    ASSERT_EQ(r.lpadesc->tdescElem.vt, VT_USERDEFINED);
    ComRef<ITypeInfo> cell;
    ASSERT_EQ(grid->GetRefTypeInfo(r.lpadesc->tdescElem.hreftype, cell.put()), S_OK);
    EXPECT_EQ(NameOf(cell.get()), "Cell");
    VarDescHolder corners {cell.get()};
    ASSERT_EQ(cell->GetVarDesc(0, &corners.desc), S_OK);
    ASSERT_EQ(corners.desc->elemdescVar.tdesc.vt, VT_CARRAY);
    EXPECT_EQ(corners.desc->elemdescVar.tdesc.lpadesc->cDims, 2);

    VarDescHolder status {grid.get()};
    ASSERT_EQ(grid->GetVarDesc(4, &status.desc), S_OK);
    ASSERT_EQ(status.desc->elemdescVar.tdesc.vt, VT_USERDEFINED);
    ComRef<ITypeInfo> en;
    ASSERT_EQ(grid->GetRefTypeInfo(status.desc->elemdescVar.tdesc.hreftype, en.put()), S_OK);
    EXPECT_EQ(NameOf(en.get()), "SaveStatus");
}

TEST_F(WidlKinds, InterfacesListTheirOwnFunctions)
{
    struct Case {
        const char* type;
        UINT index;
        MEMBERID memid;
        SHORT params;
    };
    const Case cases[] = {{"DKindsEvents", 0, 1, 1}, {"DKindsEvents", 1, 2, 0}};
    for (const Case& c : cases) {
        ComRef<ITypeInfo> info = Type(c.type);
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(c.index, &f), S_OK) << c.type;
        EXPECT_EQ(f->memid, c.memid);
        EXPECT_EQ(f->cParams, c.params);
        info->ReleaseFuncDesc(f);
    }
    INT flags = 0;
    ComRef<ITypeInfo> kind = Type("Kind");
    EXPECT_EQ(kind->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
}

} // namespace
} // namespace kodrin::test
