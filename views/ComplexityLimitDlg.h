// CComplexityLimitDlg: asks for the complexity above which the metrics list
// and the Functions view mark rows; 0 turns the mark off.
#pragma once

#include "Dialog.h"

class QSpinBox;

class CComplexityLimitDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr int kMaximumLimit = 9999;

    explicit CComplexityLimitDlg(CPlatform& platform, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    // In: the limit shown; Out: the limit confirmed.
    int m_nLimit = 0;

    QSpinBox* m_wndLimit;
};
