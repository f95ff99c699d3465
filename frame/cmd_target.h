#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "frame/afx_ids.h"

// State that an update handler gives a command: the frame applies it to the
// menu item and the toolbar button of the command.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}

    void Enable(bool on = true) {
        m_bEnabled = on;
        m_bEnableChanged = true;
    }
    // 0 unchecked, 1 checked (a pressed toolbar button).
    void SetCheck(int check = 1) {
        m_nCheck = check;
        m_bCheckChanged = true;
    }

    UINT m_nID;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    bool m_bCheckChanged = false;
};

enum class CmdCode {
    Command,     // run the handler
    UpdateUI,    // run the update handler with the given CCmdUI
    HasHandler,  // only tell whether a command handler exists
};

// Base of everything that handles commands: keeps a command map (handlers and
// update handlers by id) and passes what it does not handle on, in the order
// its override of OnCmdMsg gives.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(CCmdTarget const&) = delete;
    CCmdTarget& operator=(CCmdTarget const&) = delete;
    virtual ~CCmdTarget() = default;

    // True when this target (or one it routes to) handled the message.
    virtual bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui);

    void BeginWaitCursor();
    void EndWaitCursor();

protected:
    // The command map: ON_COMMAND, ON_UPDATE_COMMAND_UI and their range forms.
    template <class T>
    void ON_COMMAND(UINT id, void (T::*handler)()) {
        T* self = static_cast<T*>(this);
        m_commands[id] = [self, handler](UINT) { (self->*handler)(); };
    }
    template <class T>
    void ON_UPDATE_COMMAND_UI(UINT id, void (T::*handler)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        m_updates[id] = [self, handler](CCmdUI* ui) { (self->*handler)(ui); };
    }
    template <class T>
    void ON_COMMAND_RANGE(UINT first, UINT last, void (T::*handler)(UINT)) {
        T* self = static_cast<T*>(this);
        for (UINT id = first; id <= last; ++id) m_commands[id] = [self, handler](UINT n) { (self->*handler)(n); };
    }
    template <class T>
    void ON_UPDATE_COMMAND_UI_RANGE(UINT first, UINT last, void (T::*handler)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        for (UINT id = first; id <= last; ++id) m_updates[id] = [self, handler](CCmdUI* ui) { (self->*handler)(ui); };
    }

private:
    std::unordered_map<UINT, std::function<void(UINT)>> m_commands;
    std::unordered_map<UINT, std::function<void(CCmdUI*)>> m_updates;
};
