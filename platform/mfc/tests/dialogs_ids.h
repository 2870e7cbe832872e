// Ids of the property sheet and colour dialog tests' resources.
#pragma once

#define IDD_SHEET_FIRST 300
#define IDD_SHEET_SECOND 301
#define IDD_SHEET_THIRD 302

#define IDC_SHEET_CHECK 310
#define IDC_SHEET_OTHER 311
#define IDC_SHEET_COLOR 312
#define IDC_SHEET_TEXT 313

#define IDS_SHEET_CAPTION 320
#define IDS_PAGE_TITLE 321
