/*
 * Builds modal dialogs from controls laid out in dialog units and moves values between those
 * controls and a dialog's members. Edits and buttons are registered by id as they are added, and
 * the exchange finds them through GetDlgItem. DoModal first fills the controls with
 * UpdateData(false); OK runs UpdateData(true), where DDX_Text reads a field and a DDV check after
 * it judges the value. The first failure sets m_bFailed, which turns the rest of that exchange
 * into no-ops and keeps the dialog open.
 */
#include "frame/dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "frame/frame_wnd.h"
#include "frame/message_box.h"
#include "frame/win_app.h"

namespace {

// The static is created on first use, and the reference lets SetModalHook replace the same object
// that DoModal calls.
CDialog::ModalHook& modal_hook() {
    static CDialog::ModalHook hook;
    return hook;
}

// The text of an edit without surrounding blanks, as bytes for from_chars.
// from_chars reads the C locale whatever the user's locale is, so "1.6"
// means the same everywhere.
std::string trimmed_text(QLineEdit const* edit) { return edit->text().trimmed().toStdString(); }

// The whole text must be one number; an empty field is no number.
template <class Number>
bool parse_whole(std::string const& text, Number& value) {
    char const* first = text.data();
    char const* const last = text.data() + text.size();
    // "+5" reads as 5. "+-5" has to be refused here, since from_chars would see only "-5" once the
    // plus is skipped.
    bool const plus = first != last && *first == '+';
    if (plus) ++first;  // from_chars takes no plus sign
    if (first == last || (plus && *first == '-')) return false;
    auto const [end, error] = std::from_chars(first, last, value);
    // from_chars accepts "inf" and "nan" as floating-point text, so they are turned away here.
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return false;
    }
    // Both conditions matter: "12abc" parses but stops at the "a", "1.5" read as an int stops at
    // the point, and 99999999999 reports an error because it does not fit an int.
    return error == std::errc() && end == last;
}

// Fifteen digits show 0.1 as "0.1", but a value needing more is rounded: one third reads back as
// 0.333333333333333. The longest result, such as "-1.23456789012345e-100", takes 22 characters, so
// the buffer suffices.
QString shortest_general(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return QString::fromLatin1(buffer);
}

}  // namespace

// Records the id because the DDV checks get none: their Fail goes to the control prepared last. A
// DDV call must therefore come straight after the DDX_Text of its value.
QLineEdit* CDataExchange::PrepareEditCtrl(UINT id) {
    m_idLastControl = id;
    return qobject_cast<QLineEdit*>(m_pDlgWnd->GetDlgItem(id));
}

void CDataExchange::Fail() {
    m_bFailed = true;
    if (auto* edit = qobject_cast<QLineEdit*>(m_pDlgWnd->GetDlgItem(m_idLastControl))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    } else if (QWidget* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        control->setFocus(Qt::OtherFocusReason);
    }
}

void DDX_Text(CDataExchange* pDX, UINT id, double& value) {
    if (pDX->m_bFailed) return;
    QLineEdit* edit = pDX->PrepareEditCtrl(id);
    // An id without an edit is skipped and does not fail the exchange.
    if (!edit) return;
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(shortest_general(value));
        return;
    }
    // Parsed into a local, so refused text leaves the member as it was.
    double read = 0.0;
    if (!parse_whole(trimmed_text(edit), read)) {
        AfxMessageBox(QStringLiteral("Please enter a number."));
        pDX->Fail();
        return;
    }
    value = read;
}

void DDX_Text(CDataExchange* pDX, UINT id, int& value) {
    if (pDX->m_bFailed) return;
    QLineEdit* edit = pDX->PrepareEditCtrl(id);
    if (!edit) return;
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    int read = 0;
    if (!parse_whole(trimmed_text(edit), read)) {
        AfxMessageBox(QStringLiteral("Please enter an integer."));
        pDX->Fail();
        return;
    }
    value = read;
}

// The comparison is written as "inside the range", so a NaN would be refused as well.
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate) return;
    if (value >= minVal && value <= maxVal) return;
    AfxMessageBox(QStringLiteral("Please enter a number between %1 and %2.")
                      .arg(shortest_general(minVal), shortest_general(maxVal)));
    pDX->Fail();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate) return;
    if (value >= minVal && value <= maxVal) return;
    AfxMessageBox(QStringLiteral("Please enter an integer between %1 and %2.").arg(minVal).arg(maxVal));
    pDX->Fail();
}

CDialog::CDialog(UINT templateId, QWidget* parent)
    : QDialog(parent ? parent : AfxGetMainWnd()), m_templateId(templateId) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
}

void CDialog::SetModalHook(ModalHook hook) { modal_hook() = std::move(hook); }

int CDialog::DoModal() {
    // An override can return false to call the dialog off before it is shown.
    if (!OnInitDialog()) return IDCANCEL;
    if (modal_hook()) {
        // The zero timer fires only once exec() below runs its event loop, with the dialog already
        // shown. If the hook leaves it open, done() ends it directly, without going through
        // OnCancel.
        QTimer::singleShot(0, this, [this] {
            modal_hook()(*this);
            if (isVisible()) done(IDCANCEL);
        });
    }
    return exec();
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    // The first tab stop, OK, holds the focus: Enter accepts the values shown.
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

// When a check fails the dialog stays open, with the focus on the field Fail picked.
void CDialog::OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// click() runs the connected handler before returning and does nothing on a disabled button; an id
// that is no push button is ignored.
void CDialog::ClickButton(int id) {
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(static_cast<UINT>(id)))) button->click();
}

QWidget* CDialog::GetDlgItem(UINT id) const {
    auto const it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// A dialog unit is a quarter of the dialog font's average character width
// across and an eighth of its height down. The average is taken over the 52
// letters, as dialog templates were designed with, so texts that fitted
// their controls fit them in any font.
QRect CDialog::ToPixels(QRect dlu) const {
    QFontMetrics const metrics(font());
    int const letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average rounded to the nearest pixel: letters 338 wide give 13, then 14 / 2 = 7. With
    // baseX 7, a width of 50 units becomes 50 * 7 / 4 = 87 pixels; multiplying first keeps the
    // fraction until the end.
    int const baseX = (letters / 26 + 1) / 2;
    int const baseY = metrics.height();
    return {dlu.x() * baseX / 4, dlu.y() * baseY / 8, dlu.width() * baseX / 4, dlu.height() * baseY / 8};
}

void CDialog::SetTemplateSize(QString const& caption, int cx, int cy) {
    setWindowTitle(caption);
    setFixedSize(ToPixels(QRect(0, 0, cx, cy)).size());
}

// Only IDOK and IDCANCEL are wired here, through the virtual handlers, so overrides run; other
// buttons need their own connection by the caller. The dialog owns the button as its parent, and
// m_controls merely refers to it.
QPushButton* CDialog::AddPushButton(int id, QString const& text, QRect dlu, bool isDefault) {
    auto* button = new QPushButton(text, this);
    button->setGeometry(ToPixels(dlu));
    button->setDefault(isDefault);
    button->setAutoDefault(true);
    if (id == IDOK) connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    if (id == IDCANCEL) connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
    m_controls[static_cast<UINT>(id)] = button;
    return button;
}

QLineEdit* CDialog::AddEdit(UINT id, QRect dlu) {
    auto* edit = new QLineEdit(this);
    edit->setGeometry(ToPixels(dlu));
    m_controls[id] = edit;
    return edit;
}

// A label gets no id, so GetDlgItem cannot find it.
QLabel* CDialog::AddStatic(QString const& text, QRect dlu) {
    auto* label = new QLabel(text, this);
    QRect area = ToPixels(dlu);
    // A text a little wider than its box in this font is shown whole.
    area.setWidth(std::max(area.width(), label->sizeHint().width()));
    label->setGeometry(area);
    return label;
}

QLabel* CDialog::AddIcon(QPixmap const& pixmap, QRect dlu) {
    auto* label = new QLabel(this);
    QRect const area = ToPixels(dlu);
    // Takes the larger of pixmap and box in each direction, so the picture is not cut off: 48x48
    // in a 40x60 box gives 48x60.
    label->setGeometry(QRect(area.topLeft(), pixmap.size().expandedTo(area.size())));
    label->setPixmap(pixmap);
    return label;
}
