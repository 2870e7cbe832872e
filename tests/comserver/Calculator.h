// The test server's one creatable class: a calculator that keeps a running total and tells its
// listeners each time the total changes.
#pragma once

#include "resource.h"

#include "atlbase.h"
extern CComModule _Module;
#include "atlcom.h"

#include "calculator.h"

#define CALCULATOR_PROGID "Kodrin.TestCalculator.1"
#define CALCULATOR_VERSION_INDEPENDENT_PROGID "Kodrin.TestCalculator"

class CCalculator : public IDispatchImpl<ICalculator, &IID_ICalculator, &LIBID_KodrinTestServer, 1, 0>,
                    public IConnectionPointContainerImpl<CCalculator>,
                    public IConnectionPointImpl<CCalculator, &IID_ICalculatorEvents>,
                    public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CCalculator, &CLSID_Calculator> {
public:
    DECLARE_REGISTRY(CCalculator, CALCULATOR_PROGID, CALCULATOR_VERSION_INDEPENDENT_PROGID,
        IDS_CALCULATOR_DESCRIPTION, THREADFLAGS_BOTH)
    DECLARE_NOT_AGGREGATABLE(CCalculator)

    BEGIN_COM_MAP(CCalculator)
    COM_INTERFACE_ENTRY(ICalculator)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CCalculator)
    CONNECTION_POINT_ENTRY(IID_ICalculatorEvents)
    END_CONNECTION_POINT_MAP()

    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) override;
    STDMETHOD(Describe)(BSTR name, VARIANT_BOOL loud, BSTR* text) override;
    STDMETHOD(get_Total)(LONG* total) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Fail)() override;

private:
    void FireAdded(LONG total);

    LONG m_total = 0;
};
