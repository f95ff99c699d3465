#include "frame/control_bars.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>

#include <algorithm>

#include "frame/frame_wnd.h"
#include "frame/lock_keys.h"
#include "frame/win_app.h"

bool CToolBar::CreateEx(CFrameWnd* parent, UINT id) {
    if (!parent) return false;
    m_pFrame = parent;
    setParent(parent);
    setObjectName(QStringLiteral("toolbar%1").arg(id));
    setWindowTitle(QStringLiteral("Toolbar"));
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    parent->addToolBar(Qt::TopToolBarArea, this);
    parent->AddControlBar(id, this);
    return true;
}

bool CToolBar::LoadToolBar(UINT resourceId) {
    CWinApp* app = AfxGetApp();
    ToolbarResource const* resource = app && app->Resources().toolbar ? app->Resources().toolbar(resourceId) : nullptr;
    if (!m_pFrame || !resource) return false;
    setIconSize(resource->buttonSize);
    int image = 0;
    for (UINT id : resource->buttons) {
        if (id == ID_SEPARATOR) {
            addSeparator();
            continue;
        }
        QAction* action = m_pFrame->ActionFor(id);
        if (resource->image) action->setIcon(QIcon(resource->image(image)));
        ++image;
        addAction(action);
    }
    return true;
}

bool CStatusBar::Create(CFrameWnd* parent, UINT id) {
    if (!parent) return false;
    setParent(parent);
    setSizeGripEnabled(true);
    parent->setStatusBar(this);
    parent->AddControlBar(id, this);
    return true;
}

bool CStatusBar::SetIndicators(std::span<UINT const> ids) {
    CWinApp* app = AfxGetApp();
    for (Pane& pane : m_panes) delete pane.label;
    m_panes.clear();
    for (UINT id : ids) {
        auto* label = new QLabel(this);
        if (id == ID_SEPARATOR) {
            label->setText(app ? app->LoadString(AFX_IDS_IDLEMESSAGE) : QString());
            addWidget(label, 1);
            m_panes.push_back({id, label, label->text()});
        } else {
            QString const text = app ? app->LoadString(id) : QString();
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 8);
            addPermanentWidget(label);
            m_panes.push_back({id, label, text});
        }
    }
    UpdateIndicators();
    return true;
}

bool CStatusBar::SetPaneText(int index, QString const& text, bool update) {
    if (index < 0 || index >= GetCount()) return false;
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    pane.text = text;
    // A text shown at once is news from a command that has just started,
    // often from the very button whose prompt is still up: it takes the pane
    // over, and a prompt shows again only once the mouse moves to an item.
    if (index == 0 && update) m_prompt.clear();
    if (index == 0 && !m_prompt.isEmpty()) return true;
    pane.label->setText(text);
    if (update) {
        pane.label->repaint();
        // A window holding an OpenGL view is composed, and Qt turns a
        // repaint that comes within a frame of the last composition into an
        // update for the event loop, which a long command keeps from
        // running: the text would show only once the work is over. The
        // update it posted is delivered here instead; it paints only what
        // waits for a repaint, and the view asks for its own repaints
        // through the event loop, so the scene is not drawn again.
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    }
    return true;
}

QString CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    return m_panes[static_cast<std::size_t>(index)].label->text();
}

void CStatusBar::SetPrompt(QString const& prompt) {
    m_prompt = prompt;
    if (m_panes.empty()) return;
    m_panes.front().label->setText(prompt.isEmpty() ? m_panes.front().text : prompt);
}

void CStatusBar::UpdateIndicators() {
    LockKeyState const locks = QueryLockKeys();
    for (Pane& pane : m_panes) {
        bool on = false;
        switch (pane.id) {
        case ID_INDICATOR_CAPS: on = locks.caps; break;
        case ID_INDICATOR_NUM: on = locks.num; break;
        case ID_INDICATOR_SCRL: on = locks.scroll; break;
        default: continue;
        }
        pane.label->setText(on ? pane.text : QString());
    }
}

QLabel* CStatusBar::MakeExtraPane(QString const& name, int position) {
    auto* pane = new QLabel(this);
    pane->setObjectName(name);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A long text is cut short rather than widening the window.
    pane->setMinimumWidth(1);
    // Permanent widgets come after the message pane.
    int const messagePanes = static_cast<int>(
        std::count_if(m_panes.begin(), m_panes.end(), [](Pane const& pane) { return pane.id == ID_SEPARATOR; }));
    insertPermanentWidget(messagePanes + position, pane);
    return pane;
}

void CStatusBar::SetInfoText(QString const& text) {
    if (!m_info) {
        if (text.isEmpty()) return;
        m_info = MakeExtraPane(QStringLiteral("info pane"), 0);
    }
    m_info->setText(text);
    m_info->setVisible(!text.isEmpty());
}

QString CStatusBar::GetInfoText() const { return m_info ? m_info->text() : QString(); }

void CStatusBar::SetFrameText(QString const& text) {
    if (!m_frame) {
        if (text.isEmpty()) return;
        m_frame = MakeExtraPane(QStringLiteral("frame pane"), m_info ? 1 : 0);
    }
    m_frame->setText(text);
    m_frame->setVisible(!text.isEmpty());
}

QString CStatusBar::GetFrameText() const { return m_frame ? m_frame->text() : QString(); }
