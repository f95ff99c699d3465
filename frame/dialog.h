#pragma once

#include <QDialog>
#include <QRect>

#include <functional>
#include <map>

#include "frame/afx_ids.h"

class CDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// One exchange between a dialog's controls and its members. On a failure the
// exchange stops: every later DDX/DDV call of the same exchange does nothing.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    QLineEdit* PrepareEditCtrl(UINT id);
    // Puts the focus on the control prepared last (selecting its text) and
    // stops the exchange.
    void Fail();

    bool m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    UINT m_idLastControl = 0;
    bool m_bFailed = false;
};

// Edit control <-> member. Reading refuses text that is not a number (an
// integer) with "Please enter a number." ("Please enter an integer.").
// Doubles are shown in %.15g form.
void DDX_Text(CDataExchange* pDX, UINT id, double& value);
void DDX_Text(CDataExchange* pDX, UINT id, int& value);
// Range checks, bounds included; only while reading.
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// A modal dialog built from a dialog template: its controls are laid out in
// dialog units of the dialog font and known by control id.
class CDialog : public QDialog {
public:
    explicit CDialog(UINT templateId, QWidget* parent = nullptr);

    // Shows the dialog modally; IDOK or IDCANCEL.
    virtual int DoModal();
    // Fills the controls (false) or reads and checks them (true).
    bool UpdateData(bool saveAndValidate = true);
    QWidget* GetDlgItem(UINT id) const;
    UINT GetTemplateId() const { return m_templateId; }

    // Presses a push button as a user would (IDOK runs OnOK, IDCANCEL OnCancel).
    void ClickButton(int id);

    // Tests run a dialog without a person: while set, the hook runs inside
    // DoModal once the dialog is on screen; a dialog still open when the hook
    // returns is cancelled.
    using ModalHook = std::function<void(CDialog&)>;
    static void SetModalHook(ModalHook hook);

protected:
    virtual void DoDataExchange(CDataExchange*) {}
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result) { done(result); }

    // Template building, in dialog units.
    void SetTemplateSize(QString const& caption, int cx, int cy);
    QPushButton* AddPushButton(int id, QString const& text, QRect dlu, bool isDefault);
    QLineEdit* AddEdit(UINT id, QRect dlu);
    QLabel* AddStatic(QString const& text, QRect dlu);
    QLabel* AddIcon(QPixmap const& pixmap, QRect dlu);

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    QRect ToPixels(QRect dlu) const;

    UINT m_templateId;
    std::map<UINT, QWidget*> m_controls;
};
