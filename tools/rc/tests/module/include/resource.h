// Ids of the resource module that tests load; shared by the script and the test.
#define IDD_SAMPLE 129
#define IDC_SAMPLE_LIST 1000
#define IDC_SAMPLE_TOTAL 1022
#define IDS_NAME 1
#define IDS_COMMAND 3
#define IDS_SHEET 102
#define IDB_GLYPHS 128
