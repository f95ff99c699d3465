/*
 * Lays out five edit fields for the view's drawing settings and exchanges them with the members in
 * both directions through DoDataExchange, which also holds three of them to fixed ranges.
 */
#include "app/ViewOptionDialog.h"

#include "app/resource.h"

ViewOptionDialog::ViewOptionDialog() : CDialog(IDD_VIEW_OPTION_DIALOG) {
    SetTemplateSize(QStringLiteral("Dialog"), 186, 129);
    // Created in tab order: OK, Annuler, then the fields 1000 to 1004.
    AddPushButton(IDOK, QStringLiteral("OK"), QRect(7, 108, 50, 14), true);
    AddPushButton(IDCANCEL, QStringLiteral("Annuler"), QRect(129, 108, 50, 14), false);
    AddEdit(IDC_LINE_WIDTH, QRect(130, 18, 39, 15));
    AddEdit(IDC_POINT_SIZE, QRect(130, 37, 39, 14));
    AddEdit(IDC_TAPERING_RATIO, QRect(130, 55, 39, 14));
    AddEdit(IDC_MAX_LINE_WIDTH, QRect(130, 73, 39, 14));
    AddEdit(IDC_MIN_LINE_WIDTH, QRect(129, 91, 39, 14));
    AddStatic(QStringLiteral("Line width"), QRect(16, 19, 100, 13));
    AddStatic(QStringLiteral("Point size"), QRect(16, 38, 86, 13));
    AddStatic(QStringLiteral("Tapering ratio"), QRect(16, 56, 86, 13));
    AddStatic(QStringLiteral("Maximum line width"), QRect(16, 74, 86, 13));
    AddStatic(QStringLiteral("Minimum line width"), QRect(15, 92, 86, 13));
}

void ViewOptionDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_LINE_WIDTH, m_lineWidth);
    DDX_Text(pDX, IDC_POINT_SIZE, m_pointSize);
    DDX_Text(pDX, IDC_MIN_LINE_WIDTH, m_minLineWidth);
    DDX_Text(pDX, IDC_MAX_LINE_WIDTH, m_maxLineWidth);
    DDX_Text(pDX, IDC_TAPERING_RATIO, m_taperingRatio);
    // The two width ranges do not overlap: the minimum ends at 3.4 and the maximum starts at 3.5,
    // so a pair that passes is in the right order without a comparison. Changing one limit means
    // checking the other.
    DDV_MinMaxDouble(pDX, m_minLineWidth, 0.1, 3.4);
    DDV_MinMaxDouble(pDX, m_maxLineWidth, 3.5, 15.);
    DDV_MinMaxDouble(pDX, m_taperingRatio, 0.1, 0.5);
}
