// The main window's services (menus and their states, accelerators,
// prompts, control bars, dropped files) stay in one file past the usual
// size: they all work on the frame's one table of actions.

#include "frame/frame_wnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusTipEvent>

#include <vector>

#include "frame/control_bars.h"
#include "frame/document.h"
#include "frame/recent_file_list.h"
#include "frame/view.h"
#include "frame/win_app.h"

namespace {

constexpr char const* command_id_property = "commandId";

// "prompt\ntooltip": the prompt goes to the status bar, the tooltip to the
// button; a string without "\n" is a prompt only.
QString prompt_of(QString const& text) { return text.section(QLatin1Char('\n'), 0, 0); }
QString tooltip_of(QString const& text) {
    return text.contains(QLatin1Char('\n')) ? text.section(QLatin1Char('\n'), 1) : QString();
}

}  // namespace

CFrameWnd::CFrameWnd() {
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    QObject::connect(&m_idleTimer, &QTimer::timeout, this, [this] { OnIdleUpdate(); });
    setAcceptDrops(true);
    ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck);
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu);
    qApp->installEventFilter(this);
}

CFrameWnd::~CFrameWnd() {
    qApp->removeEventFilter(this);
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

bool CFrameWnd::LoadFrame(UINT resourceId, QString const& windowTitle) {
    m_strTitle = windowTitle;
    CWinApp* app = AfxGetApp();
    if (app) {
        ResourceTables const& resources = app->Resources();
        if (resources.menu) BuildMenuBar(resources.menu(resourceId));
        if (resources.accelerators) m_accelerators = resources.accelerators(resourceId);
        if (resources.icon) setWindowIcon(QIcon(resources.icon(resourceId)));
    }
    if (OnCreate() == -1) return false;
    // A new window takes three quarters of the screen, as a window placed by
    // the window system's default would.
    if (QScreen const* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size() * 3 / 4);
    OnUpdateFrameTitle();
    return true;
}

void CFrameWnd::SetActiveView(CView* view) {
    m_pActiveView = view;
    if (QWidget* widget = view->GetWidget()) {
        setCentralWidget(widget);
        widget->setFocus(Qt::OtherFocusReason);
    }
}

bool CFrameWnd::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) {
    if (m_pActiveView && m_pActiveView->OnCmdMsg(id, code, ui)) return true;
    if (CCmdTarget::OnCmdMsg(id, code, ui)) return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, ui);
}

CCmdUI CFrameWnd::QueryCommandState(UINT id) {
    CCmdUI state(id);
    OnCmdMsg(id, CmdCode::UpdateUI, &state);
    if (!state.m_bEnableChanged) state.Enable(OnCmdMsg(id, CmdCode::HasHandler, nullptr));
    return state;
}

void CFrameWnd::OnCommand(UINT id) {
    // The state may have changed since the menu or the button was last
    // updated; a command that has become disabled is not run.
    if (QueryCommandState(id).m_bEnabled) OnCmdMsg(id, CmdCode::Command, nullptr);
    RequestIdleUpdate();
}

void CFrameWnd::RequestIdleUpdate() { m_idleTimer.start(); }

void CFrameWnd::OnUpdateFrameTitle() {
    QString title = m_strTitle;
    if (m_pActiveView && m_pActiveView->GetDocument()) {
        QString const docTitle = m_pActiveView->GetDocument()->GetTitle();
        if (!docTitle.isEmpty()) title = docTitle + QStringLiteral(" - ") + m_strTitle;
    }
    setWindowTitle(title);
}

QAction* CFrameWnd::FindAction(UINT id) const {
    auto const it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CFrameWnd::ActionFor(UINT id) {
    if (QAction* existing = FindAction(id)) return existing;
    auto* action = new QAction(this);
    action->setProperty(command_id_property, id);
    action->setIconVisibleInMenu(false);
    if (CWinApp* app = AfxGetApp()) {
        QString const text = app->LoadString(id);
        action->setStatusTip(prompt_of(text));
        action->setToolTip(tooltip_of(text));
    }
    QObject::connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions[id] = action;
    return action;
}

void CFrameWnd::BuildMenuBar(std::span<MenuResourceItem const> items) {
    QMenuBar* bar = menuBar();
    std::vector<QMenu*> open;  // the popups being filled, innermost last
    for (MenuResourceItem const& item : items) {
        QString const text = QString::fromUtf8(item.text ? item.text : "");
        switch (item.kind) {
        case MenuResourceItem::Kind::Popup: {
            QMenu* menu = open.empty() ? bar->addMenu(text) : open.back()->addMenu(text);
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
            m_disabledItemPrompts.Watch(menu);
            open.push_back(menu);
            break;
        }
        case MenuResourceItem::Kind::EndPopup:
            if (!open.empty()) open.pop_back();
            break;
        case MenuResourceItem::Kind::Separator:
            if (!open.empty()) open.back()->addSeparator();
            break;
        case MenuResourceItem::Kind::Item: {
            if (open.empty()) break;
            if (item.id == ID_FILE_MRU_FILE1) {
                // The placeholder that the recent files replace once there are any.
                m_recentFileMenu = open.back();
                m_recentFilePlaceholder = new QAction(text, this);
                m_recentFilePlaceholder->setEnabled(false);
                if (CWinApp* app = AfxGetApp())
                    m_recentFilePlaceholder->setStatusTip(prompt_of(app->LoadString(item.id)));
                m_recentFileMenu->addAction(m_recentFilePlaceholder);
                break;
            }
            QAction* action = ActionFor(item.id);
            // The label shows its key after "\t"; the keys themselves come
            // only from the accelerator table, so a key shown in a label but
            // missing from the table does nothing.
            action->setText(text);
            action->setEnabled(!item.grayed);
            open.back()->addAction(action);
            break;
        }
        }
    }
}

void CFrameWnd::UpdateMenu(QMenu* menu) {
    if (menu == m_recentFileMenu) RefreshRecentFileMenu();
    for (QAction* action : menu->actions()) {
        QVariant const id = action->property(command_id_property);
        if (id.isValid() && !action->menu()) ApplyCommandState(action, id.toUInt());
    }
}

namespace {

// The longest recent-file entry the File menu shows whole, in characters:
// about as wide as the other menus' items with a deep path. A longer one
// (a path of megabytes takes seconds to lay out and runs off the screen)
// keeps its beginning and its end, where the file's name is, around "...".
constexpr qsizetype longest_menu_entry = 80;

QString shortened_for_menu(QString const& path) {
    if (path.size() <= longest_menu_entry) return path;
    qsizetype const tail = longest_menu_entry * 2 / 3;
    qsizetype const head = longest_menu_entry - tail - 3;
    // Not between the halves of a character outside the basic plane.
    qsizetype start = path.size() - tail;
    if (path.at(start).isLowSurrogate()) ++start;
    qsizetype end = head;
    if (path.at(end - 1).isHighSurrogate()) --end;
    return path.left(end) + QStringLiteral("...") + path.mid(start);
}

}  // namespace

void CFrameWnd::RefreshRecentFileMenu() {
    if (!m_recentFileMenu || !m_recentFilePlaceholder) return;
    for (QAction* action : m_recentFileActions) {
        m_actions.erase(action->property(command_id_property).toUInt());
        delete action;
    }
    m_recentFileActions.clear();

    CWinApp* app = AfxGetApp();
    CRecentFileList const* list = app ? app->GetRecentFileList() : nullptr;
    int const count = list ? list->GetCount() : 0;
    m_recentFilePlaceholder->setVisible(count == 0);
    QString const home = QDir::homePath();
    for (int i = 0; i < count; ++i) {
        UINT const id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        QString shown = QDir::toNativeSeparators((*list)[i]);
        if (shown.startsWith(home + QLatin1Char('/'))) shown = QStringLiteral("~") + shown.mid(home.size());
        shown = shortened_for_menu(shown);
        QAction* action = ActionFor(id);
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown.replace(QLatin1Char('&'), QStringLiteral("&&"))));
        m_recentFileMenu->insertAction(m_recentFilePlaceholder, action);
        m_recentFileActions.push_back(action);
    }
}

void CFrameWnd::ApplyCommandState(QAction* action, UINT id) {
    CCmdUI const state = QueryCommandState(id);
    action->setEnabled(state.m_bEnabled);
    if (state.m_bCheckChanged) {
        action->setCheckable(true);
        action->setChecked(state.m_nCheck != 0);
    }
}

void CFrameWnd::OnIdleUpdate() {
    for (auto const& [id, action] : m_actions) ApplyCommandState(action, id);
    for (auto const& [id, bar] : m_controlBars) {
        if (auto* status = dynamic_cast<CStatusBar*>(bar)) status->UpdateIndicators();
    }
}

void CFrameWnd::AddControlBar(UINT id, QWidget* bar) { m_controlBars[id] = bar; }

QWidget* CFrameWnd::GetControlBar(UINT id) const {
    auto const it = m_controlBars.find(id);
    return it == m_controlBars.end() ? nullptr : it->second;
}

void CFrameWnd::SetMessagePrompt(QString const& prompt) {
    if (auto* status = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) status->SetPrompt(prompt);
}

void CFrameWnd::OnBarCheck(UINT id) {
    if (QWidget* bar = GetControlBar(id)) bar->setVisible(bar->isHidden());
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
    QWidget* bar = GetControlBar(ui->m_nID);
    ui->Enable(bar != nullptr);
    ui->SetCheck(bar && !bar->isHidden());
}

UINT CFrameWnd::MatchAccelerator(QKeyEvent const* key) const {
    Qt::KeyboardModifiers const mask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    QKeyCombination const pressed(key->modifiers() & mask, static_cast<Qt::Key>(key->key()));
    for (AcceleratorResource const& entry : m_accelerators) {
        if (entry.keys == pressed) return entry.id;
    }
    return ID_SEPARATOR;
}

// Accelerators are translated before anything else sees the key, as a
// frame does before dispatching: a key in the table wins over the menu
// bar's mnemonics (Alt+F places the first streamline, it does not open the
// File menu) and over Qt's own shortcuts, whatever widget of the window has
// the focus. Keys meant for an open menu or a dialog are not the frame's.
bool CFrameWnd::eventFilter(QObject* watched, QEvent* e) {
    QEvent::Type const type = e->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || QApplication::activePopupWidget()) return false;
    if (type == QEvent::KeyRelease) {
        RequestIdleUpdate();  // a lock key may have changed an indicator
        return false;
    }
    UINT const id = MatchAccelerator(static_cast<QKeyEvent*>(e));
    if (id == ID_SEPARATOR) return false;
    e->accept();
    if (type == QEvent::KeyPress) {
        // A menu closed with Escape leaves the menu bar with the focus and
        // that menu's title highlighted until the focus goes elsewhere. A
        // command from the keyboard ends that, as choosing an item would.
        if (qobject_cast<QMenuBar*>(widget) && m_pActiveView && m_pActiveView->GetWidget())
            m_pActiveView->GetWidget()->setFocus(Qt::OtherFocusReason);
        OnCommand(id);
    }
    return true;
}

bool CFrameWnd::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        QString const tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (m_disabledItemPrompts.Passes(tip)) SetMessagePrompt(tip);
        return true;
    }
    return QMainWindow::event(e);
}

void CFrameWnd::closeEvent(QCloseEvent* e) {
    // The document is never modified, so there is nothing to ask.
    e->accept();
}

void CFrameWnd::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) {
        for (QUrl const& url : e->mimeData()->urls()) {
            if (url.isLocalFile()) {
                e->acceptProposedAction();
                return;
            }
        }
    }
}

// A single document shows one file at a time, so of several files dropped
// at once the first is opened.
void CFrameWnd::dropEvent(QDropEvent* e) {
    for (QUrl const& url : e->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        e->acceptProposedAction();
        QString const path = url.toLocalFile();
        activateWindow();
        // Opened after the drop has finished, so that a message box about the
        // file does not run inside the drag-and-drop loop.
        QTimer::singleShot(0, this, [path] {
            if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path);
        });
        return;
    }
}
