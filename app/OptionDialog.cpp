/*
 * Lays out the placement options window and carries its five values between the members and the
 * edit fields. The constructor creates each control under its id; DoDataExchange uses the same ids
 * in both directions. It fills the fields from the members, and on saving reads them back and
 * checks them.
 */
#include "app/OptionDialog.h"

#include <QLineEdit>

#include "app/resource.h"
#include "frame/message_box.h"

OptionDialog::OptionDialog() : CDialog(IDD_OPTION_DIALOG) {
    // Both buttons keep a margin of 7: OK starts at 7 and Annuler ends at 109 + 50 = 159 of 166.
    SetTemplateSize(QStringLiteral("Dialog"), 166, 121);
    // Created in tab order: OK, Annuler, then the fields top to bottom.
    AddPushButton(IDOK, QStringLiteral("OK"), QRect(7, 100, 50, 14), true);
    AddPushButton(IDCANCEL, QStringLiteral("Annuler"), QRect(109, 100, 50, 14), false);
    AddEdit(IDC_SEPARATING_DISTANCE, QRect(90, 14, 60, 13));
    AddEdit(IDC_SATURATION_RATIO, QRect(90, 33, 60, 12));
    AddEdit(IDC_SAMPLING_STEP, QRect(90, 49, 60, 12));
    AddEdit(IDC_INTEGRATION_STEP, QRect(90, 65, 59, 13));
    AddEdit(IDC_VECTOR_FRAME_SIZE, QRect(90, 81, 59, 13));
    AddStatic(QStringLiteral("Separating distance"), QRect(14, 11, 68, 11));
    AddStatic(QStringLiteral("(% of the image width)"), QRect(8, 21, 75, 8));
    AddStatic(QStringLiteral("Saturation ratio"), QRect(13, 34, 69, 11));
    AddStatic(QStringLiteral("Sampling step"), QRect(14, 50, 68, 11));
    AddStatic(QStringLiteral("Integration step"), QRect(14, 66, 68, 11));
    AddStatic(QStringLiteral("Vector frame size"), QRect(13, 82, 69, 11));
}

void OptionDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_SEPARATING_DISTANCE, m_separatingDistancePercent);
    DDX_Text(pDX, IDC_SATURATION_RATIO, m_saturationRatio);
    // Saving only: QLineEdit sets this flag on typing and clears it in setText.
    if (pDX->m_bSaveAndValidate)
        m_saturationRatioEdited = static_cast<QLineEdit*>(GetDlgItem(IDC_SATURATION_RATIO))->isModified();
    DDX_Text(pDX, IDC_SAMPLING_STEP, m_samplingStep);
    DDX_Text(pDX, IDC_INTEGRATION_STEP, m_integrationStep);
    // The checks come after all four are read, so a range failure leaves the
    // focus on the integration step field, whichever value failed.
    DDV_MinMaxDouble(pDX, m_integrationStep, 0.1, 10.);
    // On the 512-unit image, 0.1 to 10 per cent means 0.512 to 51.2 units.
    DDV_MinMaxDouble(pDX, m_separatingDistancePercent, 0.1, 10.);
    DDV_MinMaxDouble(pDX, m_saturationRatio, 1., 10.);
    DDV_MinMaxInt(pDX, m_samplingStep, 1, 5);
    // Read after the range checks, so that their failures don't move the focus here.
    DDX_Text(pDX, IDC_VECTOR_FRAME_SIZE, m_vectorFrameSize);
    // 512 passes, 513 is refused; an earlier failure suppresses this second message.
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed && m_vectorFrameSize > maxVectorFrameSize) {
        AfxMessageBox(QStringLiteral("Please enter a vector frame size of at most %1.").arg(maxVectorFrameSize));
        pDX->Fail();
    }
}
