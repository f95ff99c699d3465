#pragma once

#include <QString>

#include <functional>

#include "frame/afx_ids.h"

// A modal message box captioned with the application title; returns the id of
// the button pressed (IDOK, IDCANCEL, IDYES, IDNO). A box of style MB_OK
// without an icon style gets the exclamation icon.
int AfxMessageBox(QString const& text, UINT type = MB_OK);

// Tests answer message boxes without a window: while a hook is set, every box
// goes to it instead of the screen and its result is the box's result.
using MessageBoxHook = std::function<int(QString const& text, UINT type)>;
void AfxSetMessageBoxHook(MessageBoxHook hook);
