#pragma once

#include "frame/dialog.h"

// The placement Options dialog (129). The caller fills every member before
// DoModal and reads them after IDOK; the separating distance is shown in per
// cent of an image 512 units wide.
class OptionDialog : public CDialog {
public:
    OptionDialog();

    double m_separatingDistancePercent = 0.0;
    double m_saturationRatio = 0.0;
    int m_samplingStep = 0;
    double m_integrationStep = 0.0;
    int m_vectorFrameSize = 0;
    // After IDOK: whether the user edited the saturation ratio's field,
    // whatever its value (typing the ratio that was shown sets it too).
    bool m_saturationRatioEdited = false;

    // The largest vector frame size accepted: the arrows grid holds its
    // square, and beyond this the arrows are smaller than a pixel anyway.
    static constexpr int maxVectorFrameSize = 512;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
