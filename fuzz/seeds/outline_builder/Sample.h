// A small dialog program to try Kodrin on: open Sample.cpp and press the Kodrin button.
#pragma once

#include "stdafx.h"

#define SAMPLE_MAX_ITEMS 64
#define SAMPLE_TITLE "Kodrin sample"

struct SampleItem {
    int id;
    CString name;
};

class CSampleDialog : public CDialog
{
public:
    CSampleDialog(CWnd* parent = NULL);

    int AddItem(const CString& name);
    const SampleItem* FindItem(int id) const;

protected:
    virtual BOOL OnInitDialog();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    DECLARE_MESSAGE_MAP()

private:
    SampleItem m_items[SAMPLE_MAX_ITEMS];
    int m_nCount;
};
