#include "Calculator.h"

#include <vector>

STDMETHODIMP CCalculator::Add(LONG a, LONG b, LONG* sum)
{
    if (!sum)
        return E_POINTER;
    *sum = a + b;
    Lock();
    m_total += *sum;
    LONG total = m_total;
    Unlock();
    FireAdded(total);
    return S_OK;
}

// "Hello, NAME." or, loud, "HELLO, NAME!"
STDMETHODIMP CCalculator::Describe(BSTR name, VARIANT_BOOL loud, BSTR* text)
{
    if (!text)
        return E_POINTER;
    CComBSTR result(loud ? u"HELLO, " : u"Hello, ");
    result.Append(name, static_cast<int>(SysStringLen(name)));
    result.Append(loud ? u"!" : u".");
    *text = result.Detach();
    return S_OK;
}

STDMETHODIMP CCalculator::get_Total(LONG* total)
{
    if (!total)
        return E_POINTER;
    *total = m_total;
    return S_OK;
}

STDMETHODIMP CCalculator::Reset()
{
    m_total = 0;
    return S_OK;
}

STDMETHODIMP CCalculator::Fail()
{
    return E_ACCESSDENIED;
}

// Calls the sinks subscribed when the event starts, outside the lock.
void CCalculator::FireAdded(LONG total)
{
    std::vector<IUnknown*> sinks;
    Lock();
    for (IUnknown* sink : m_vec) {
        if (sink) {
            sink->AddRef();
            sinks.push_back(sink);
        }
    }
    Unlock();
    for (IUnknown* sink : sinks) {
        static_cast<ICalculatorEvents*>(sink)->Added(total);
        sink->Release();
    }
}
