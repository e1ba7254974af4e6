/*
 * Shows a spin box for the complexity limit: the caller sets m_nLimit, OnInitDialog puts it in the
 * box, and OnOK copies the box's value back before the base class closes; Cancel leaves m_nLimit
 * unchanged.
 */
#include "ComplexityLimitDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

CComplexityLimitDlg::CComplexityLimitDlg(CPlatform& platform, QWidget* parent)
    : CDialog(platform, parent), m_wndLimit(new QSpinBox(this)) {
    setObjectName(QStringLiteral("complexityLimitDialog"));
    setWindowTitle(QStringLiteral("Complexity limit"));
    m_wndLimit->setObjectName(QStringLiteral("limit"));
    // At 0, the lowest value in the range, the special value text makes the box show "Off" instead
    // of a number.
    m_wndLimit->setRange(0, kMaximumLimit);
    m_wndLimit->setSpecialValueText(QStringLiteral("Off"));

    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("Mark functions and files whose complexity is above "
                                           "the limit (0 turns the mark off)."),
                            this));
    form->addRow(QStringLiteral("&Limit:"), m_wndLimit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

void CComplexityLimitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_wndLimit->setValue(m_nLimit);
}

void CComplexityLimitDlg::OnOK() {
    // Read before CDialog::OnOK, so m_nLimit already holds the confirmed value when the dialog
    // returns.
    m_nLimit = m_wndLimit->value();
    CDialog::OnOK();
}
