// CoInitialize and friends: each thread counts its own initialisations.
#include "objbase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Apartment, FirstInitialisationIsOkAndLaterOnesAreFalse)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();
    // Balanced: the next one starts afresh.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}

TEST(Apartment, TheOtherModelIsRefusedWithoutCounting)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
    EXPECT_EQ(CoInitialize(reinterpret_cast<void*>(1)), E_INVALIDARG);
}

TEST(Apartment, EachThreadHasItsOwn)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    HRESULT other = E_FAIL;
    std::thread([&] {
        other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    }).join();
    EXPECT_EQ(other, S_OK);
    CoUninitialize();
}

TEST(Apartment, ClassObjectsNeedAnInitialisedThread)
{
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        CoCreateInstance(GUID_NULL, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CO_E_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);
}

} // namespace
