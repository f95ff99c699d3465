/*
 * Builds the About box entirely in the constructor: its size, an OK button, the main icon and one
 * line of text.
 */
#include "app/CAboutDlg.h"

#include <QPushButton>

#include "app/resource.h"
#include "app/resource_images.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {
    SetTemplateSize(QStringLiteral("About corvane"), 235, 55);
    AddPushButton(IDOK, QStringLiteral("OK"), QRect(178, 7, 50, 16), true);
    AddIcon(IconImage(IDR_MAINFRAME), QRect(11, 17, 21, 20));
    AddStatic(QStringLiteral("QUORIX - corvane Version 1.0"), QRect(40, 10, 119, 8));
}
