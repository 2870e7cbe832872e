// Ids of the test module's dialogs.
#define IDD_SIZED 100
#define IDD_KEYS 101
#define IDD_INNER 102
#define IDD_TOOL 103
#define IDD_BADCLASS 104

#define IDC_FIRST 1001
#define IDC_LABEL 1002
#define IDC_OPT 1003
#define IDC_THIRD 1004
#define IDC_SECOND 1005
#define IDC_NAME 1006
#define IDC_LIST 1007
#define IDC_COMBO 1008
#define IDC_NOTES 1009
#define IDC_STATUS 1010
#define IDD_LISTS 105
#define IDD_COMBO 106
#define IDD_EDITS 107
#define IDD_LINK 108
#define IDD_RADIO 109
#define IDC_RADIO1 1021
#define IDC_RADIO2 1022
#define IDC_RADIO3 1023
