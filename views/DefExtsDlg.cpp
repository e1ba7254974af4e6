/*
 * Edits the extension lists of C, C++ and Visual Basic and the fallback language of the
 * by-extension language mode, all kept in the Settings section through a short-lived
 * CProfileSection. OnInitDialog writes first-use lists when all three are empty, then reads what
 * is stored into the edits and the combo box. OnOK writes the edits' text and the chosen language
 * back before the base class closes the dialog.
 */
#include "DefExtsDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProfileSection.h"
#include "UpperCaseEdit.h"
#include "run/core/language.h"

namespace {

CUpperCaseEdit* MakeEdit(const char* name, QWidget* parent) {
    auto* edit = new CUpperCaseEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(180);
    return edit;
}

} // namespace

CDefExtsDlg::CDefExtsDlg(CPlatform& platform, QWidget* parent)
    : CDialog(platform, parent), m_wndC(MakeEdit("cExts", this)),
      m_wndCpp(MakeEdit("cppExts", this)), m_wndVb(MakeEdit("vbExts", this)),
      m_wndDefault(new QComboBox(this)) {
    setObjectName(QStringLiteral("defExtsDlg"));
    setWindowTitle(QStringLiteral("Define file extensions"));
    m_wndDefault->setObjectName(QStringLiteral("defaultLanguage"));
    m_wndDefault->setEditable(false);
    // Position k is the language of code k; the box shows its items in upper case.
    m_wndDefault->addItems(
        {QStringLiteral("CPP"), QStringLiteral("C"), QStringLiteral("VISUAL BASIC")});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("C:"), m_wndC);
    form->addRow(QStringLiteral("C++:"), m_wndCpp);
    form->addRow(QStringLiteral("Visual Basic:"), m_wndVb);
    form->addRow(QStringLiteral("Default language:"), m_wndDefault);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CDefExtsDlg::OnInitDialog() {
    const CProfileSection settings(kSettingsSection);
    QString c, cpp, vb;
    settings.GetString(Setting::CExts, c);
    settings.GetString(Setting::CppExts, cpp);
    settings.GetString(Setting::VbExts, vb);
    // First-use lists are written only when all three are empty; if any list holds text, empty
    // ones stay empty.
    if (c.isEmpty() && cpp.isEmpty() && vb.isEmpty()) {
        settings.WriteString(Setting::CExts, QString::fromLatin1(kFirstUseC));
        settings.WriteString(Setting::CppExts, QString::fromLatin1(kFirstUseCpp));
        settings.WriteString(Setting::VbExts, QString::fromLatin1(kFirstUseVb));
    }
    // Read back what is stored now, first-use lists included.
    settings.GetString(Setting::CExts, c);
    settings.GetString(Setting::CppExts, cpp);
    settings.GetString(Setting::VbExts, vb);
    m_wndC->setText(c);
    m_wndCpp->setText(cpp);
    m_wndVb->setText(vb);

    int language = 0;
    settings.GetInt(Setting::DefaultLanguage, language);
    // A stored -1 is shown as kestrum::LangModeC.
    if (language == -1)
        language = kestrum::LangModeC;
    // A stored code that is no language leaves the box without a selection.
    m_wndDefault->setCurrentIndex(kestrum::isLanguage(language) ? language : -1);
}

void CDefExtsDlg::OnOK() {
    const CProfileSection settings(kSettingsSection);
    settings.WriteString(Setting::CExts, m_wndC->text());
    settings.WriteString(Setting::CppExts, m_wndCpp->text());
    settings.WriteString(Setting::VbExts, m_wndVb->text());
    // currentIndex is -1 when no item is selected, e.g. after an unknown stored code; LangModeC is
    // written then, so OK never stores -1.
    const int selected = m_wndDefault->currentIndex();
    settings.WriteInt(Setting::DefaultLanguage, selected < 0 ? kestrum::LangModeC : selected);
    CDialog::OnOK();
}
