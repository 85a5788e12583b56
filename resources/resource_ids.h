// Identifiers of the module's resources.
#pragma once

#define IDD_RIPPLE 101
#define IDS_PARMS_FORMAT 102
#define IDS_MENU_ENTRY 9998
#define IDS_CATEGORY 9999
#define IDC_HELP_CURSOR 30000
#define IDS_HELP_CAPTION 30001
#define IDS_HELP_TEXT 30002

// Direction bitmaps (and ids): a triangle pointing as named.
#define IDB_DOWN_RIGHT 216
#define IDB_DOWN 217
#define IDB_DOWN_LEFT 218
#define IDB_RIGHT 219
#define IDB_LEFT 220
#define IDB_UP_RIGHT 221
#define IDB_UP 222
#define IDB_UP_LEFT 223

// Controls of the ripple dialog.
#define IDC_DEGREES_SLIDER 200
#define IDC_DEGREES_LABEL 202
#define IDC_CLOCKWISE 203
#define IDC_HIGH_QUALITY 224
#define IDC_WIDTH_SLIDER 225
#define IDC_WIDTH_LABEL 226
#define IDC_HELP_BUTTON 30000
