// The add-in module: its application object, whose start and stop bracket the module's COM state.
#pragma once

class CAddInApp : public CWinApp {
public:
    CAddInApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
};
