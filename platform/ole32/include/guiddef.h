// GUID, IID and CLSID, their comparison, and __uuidof for the interface and class types that name
// their id.
#pragma once

#include "windef.h"

#include <type_traits>

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID, *LPGUID;

typedef GUID IID;
typedef GUID CLSID;
typedef GUID FMTID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const FMTID& REFFMTID;

inline constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}
inline constexpr bool IsEqualIID(REFIID a, REFIID b)
{
    return IsEqualGUID(a, b);
}
inline constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return IsEqualGUID(a, b);
}
inline constexpr bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}
inline constexpr bool operator!=(REFGUID a, REFGUID b)
{
    return !IsEqualGUID(a, b);
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// __uuidof(x): the id of an interface or class type, given the type or an expression of it (this, *p).
// Each type that has one says so once, beside its declaration, with KODRIN_DEFINE_UUIDOF(Type, IID_Type)
// at global scope; asking for the id of a type that has none does not compile. Pointers, references
// and cv-qualifiers are looked through.
template <class T> struct KodrinUuidOf;

#define KODRIN_DEFINE_UUIDOF(Type, iidConstant)                                                              \
    template <> struct KodrinUuidOf<Type> {                                                                  \
        static constexpr const GUID& value = iidConstant;                                                    \
    }

template <class T>
using KodrinUuidSubject = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<T>>>;

#define __uuidof(x) (KodrinUuidOf<KodrinUuidSubject<__typeof__(x)>>::value)
