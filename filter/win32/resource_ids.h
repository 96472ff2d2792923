#pragma once
// Identifiers of VORNA.exe's dialog resources and their controls (shared by the .rc
// file and the code).
#define IDD_INPUT_BOX 100
#define IDC_INPUT_PROMPT 101
#define IDC_INPUT_ANSWER 102

#define IDD_ABOUT 110
#define IDC_ABOUT_TITLE 111
#define IDC_ABOUT_VERSION_CAPTION 112
#define IDC_ABOUT_VERSION 113
#define IDC_ABOUT_NOTICE 114
#define IDC_ABOUT_ICON 115

#define IDD_CONTROL_PANEL 120
#define IDC_PANEL_TABS 121
#define IDC_PANEL_MFGS 122
#define IDC_PANEL_MFGB 123
#define IDC_PANEL_REFRESH 124
#define IDC_PANEL_RESET 125
#define IDC_PANEL_USCITA0 126
#define IDC_PANEL_USCITA1 127
