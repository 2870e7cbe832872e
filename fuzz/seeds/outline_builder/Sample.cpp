// Sample.cpp: a small MFC dialog, the kind of file Kodrin's outline is made for.
//
// Try the buttons: CppH opens Sample.h, StdAfx opens stdafx.h (both are found in the current
// directory), the #include list opens the headers, Comment puts a header above every function.

#include "stdafx.h"
#include "Sample.h"
#include <string.h>

#define ID_ADD 1001
#define ID_REMOVE 1002

/*
 * The dialog keeps at most SAMPLE_MAX_ITEMS items;
 * each has an id and a name.
 */

BEGIN_MESSAGE_MAP(CSampleDialog, CDialog)
    ON_BN_CLICKED(ID_ADD, OnAdd)
    ON_BN_CLICKED(ID_REMOVE, OnRemove)
END_MESSAGE_MAP()

CSampleDialog::CSampleDialog(CWnd* parent)
    : CDialog(100, parent), m_nCount(0)
{
}

BOOL CSampleDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(SAMPLE_TITLE);
    return TRUE;
}

int CSampleDialog::AddItem(const CString& name)
{
    if (m_nCount >= SAMPLE_MAX_ITEMS)
        return -1;
    m_items[m_nCount].id = m_nCount + 1;
    m_items[m_nCount].name = name;
    return m_items[m_nCount++].id;
}

const SampleItem* CSampleDialog::FindItem(int id) const
{
    for (int i = 0; i < m_nCount; i++) {
        switch (m_items[i].id == id) {
        case 1:
            return &m_items[i];
        default:
            break;
        }
    }
    return NULL;
}

void CSampleDialog::OnAdd()
{
    AddItem("another item");
}

void CSampleDialog::OnRemove()
{
    if (m_nCount > 0)
        m_nCount--;
}
