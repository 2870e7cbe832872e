// The add-in module: its application object, whose start and stop bracket the module's COM state.
#pragma once

class CAddInApp : public CWinApp {
public:
    CAddInApp();

    virtual BOOL InitInstance();
    virtual int ExitInstance();

protected:
    DECLARE_MESSAGE_MAP()
};
