#pragma once

#include "frame/dialog.h"

// The view Options dialog (130). The caller fills every member before
// DoModal and reads them after IDOK; the point size is shown × 512.
class ViewOptionDialog : public CDialog {
public:
    ViewOptionDialog();

    double m_lineWidth = 0.0;
    double m_pointSize = 0.0;
    double m_minLineWidth = 1.9;
    double m_maxLineWidth = 5.0;
    double m_taperingRatio = 0.3;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
