/*
 * Keeps the platform and runs each dialog's modal loop through it.
 */
#include "Dialog.h"

#include "Platform.h"

CDialog::CDialog(CPlatform& platform, QWidget* parent) : QDialog(parent), m_platform(platform) {}

int CDialog::DoModal() {
    return m_platform.DoModal(*this);
}
