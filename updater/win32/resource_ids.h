#pragma once
// Control identifiers of frm_Narvel, shared by the dialog layout and the code.
#define IDD_NARVEL 100
#define IDC_PICTURE 1001
#define IDC_TITOLO 1002
#define IDC_TESTO 1003
#define IDC_LINE 1004
#define IDC_ACTIVITY 1005
#define IDC_LOP 1006
#define IDC_PROGRESS 1007
#define IDC_PROGRESS_TEXT 1008
#define IDC_AGGIORNA 1009
#define IDC_CHIUDI 1010
#define IDC_ANNULLA 1011
