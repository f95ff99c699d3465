#pragma once

#include <QKeyCombination>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <span>

#include "frame/afx_ids.h"

// The application's resources, written as tables in the shape of a resource
// script: menus, accelerators, toolbars and the string table.

struct MenuResourceItem {
    enum class Kind { Popup, Item, Separator, EndPopup };
    Kind kind;
    UINT id;           // command id of an Item
    char const* text;  // label; "\t" separates the key shown at the right
    bool grayed;
};

// One entry of an accelerator table; the keys must match exactly (no extra
// modifier), as virtual-key accelerators do.
struct AcceleratorResource {
    QKeyCombination keys;
    UINT id;
};

struct ToolbarResource {
    QSize buttonSize;
    std::span<UINT const> buttons;      // ID_SEPARATOR for a gap
    std::function<QPixmap(int)> image;  // image of the n-th button that is not a gap
};

struct StringResource {
    UINT id;
    char const* text;
};

// What a CWinApp is built with; every table is looked up by resource id.
struct ResourceTables {
    std::function<std::span<MenuResourceItem const>(UINT)> menu;
    std::function<std::span<AcceleratorResource const>(UINT)> accelerators;
    std::function<ToolbarResource const*(UINT)> toolbar;
    std::span<StringResource const> strings;
    std::function<QPixmap(UINT)> icon;
};
