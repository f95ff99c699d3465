#pragma once

#include "frame/dialog.h"

// The About box (dialog 100).
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
