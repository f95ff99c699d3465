/*
 * Offers each command to the view's own handlers before the document's, and repaints the whole
 * widget on initial and later updates by default.
 */
#include "frame/view.h"

#include <QWidget>

#include "frame/document.h"

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

bool CView::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) {
    if (CCmdTarget::OnCmdMsg(id, code, ui)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, long, void*) {
    if (QWidget* widget = GetWidget()) widget->update();
}
