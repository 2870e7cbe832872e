// Ids of the window tests' resources, shared by the resource script and the tests.
#pragma once

#define IDD_BASIC 100
#define IDD_CHECKS 101
#define IDD_NUMBERS 102
#define IDD_LIST 103
#define IDD_TEXT 104

#define IDC_COLORED 201
#define IDC_PLAIN 202
#define IDC_CLICKABLE 203
#define IDC_CHECK 204
#define IDC_PUSH 205
#define IDC_PICK 206
#define IDC_NESTED 207
#define IDC_THREE 208
#define IDC_NUMBER 209
#define IDC_LIST 210
#define IDC_TEXT 211
#define IDC_COMBO 212
#define IDC_LINE 213

#define IDS_WHERE 1
