// Ids the framework reserves, for resource scripts and for code.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The application's title, when a module's string table has one.
#define AFX_IDS_APP_TITLE 0xE000
