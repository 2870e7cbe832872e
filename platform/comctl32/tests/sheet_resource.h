// The test pages: three templates of different sizes, whose captions label their tabs.
#pragma once

#define IDD_PAGE_ONE 201
#define IDD_PAGE_TWO 202
#define IDD_PAGE_THREE 203
#define IDD_PAGE_TRUNCATED 204
#define IDS_SHEET_CAPTION 301
#define IDS_TAB_TITLE 302

#define IDC_ONE_FIRST 1101
#define IDC_ONE_SECOND 1102
#define IDC_ONE_BUTTON 1103
#define IDC_TWO_CHECK 1201
#define IDC_THREE_BUTTON 1301
