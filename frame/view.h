#pragma once

#include "frame/cmd_target.h"

class CDocument;
class QWidget;

// A view of a document. It is a command target but no widget itself, so the
// real view can be any widget (an OpenGL one): the widget is GetWidget().
// Commands it does not handle go on to its document.
class CView : public CCmdTarget {
public:
    CView() = default;
    ~CView() override;

    virtual QWidget* GetWidget() = 0;
    CDocument* GetDocument() const { return m_pDocument; }

    bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;

    // Once, after the document is attached and before the frame shows.
    virtual void OnInitialUpdate();
    // The document changed: by default the whole view is repainted.
    virtual void OnUpdate(CView* sender, long hint, void* hintObject);

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
