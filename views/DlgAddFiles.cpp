/*
 * Asks where to add source files from, either a directory with optional subdirectories or a
 * project file, plus the extension list and the path. The caller fills m_bAddMode,
 * m_bFromDirectory, m_bSubdirectories, m_strPath and m_strExtensions; OnInitDialog shows them and
 * loads the extension history Exts0 to Exts9, seeding it from DefaultHistory when its first entry
 * is empty. The radio buttons only switch which controls are enabled, and OnOK reads the kind back
 * from that state. OnOK checks the input, copies it back into the same members and, in add mode
 * only, moves the used list to the front of the history and stores it.
 */
#include "DlgAddFiles.h"

#include "ChooseDir.h"
#include "Platform.h"
#include "ProfileSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

namespace {

// Makes the extension box show and take its text in upper case, whether
// typed, pasted or put there by the program.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The text is rewritten in place and always accepted; nothing is refused, only its case
    // changes.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
    void fixup(QString& input) const override { input = input.toUpper(); }
};

} // namespace

CDlgAddFiles::CDlgAddFiles(CPlatform& platform, QWidget* parent) : CDialog(platform, parent) {
    setObjectName(QStringLiteral("addFilesDialog"));
    setWindowTitle(QStringLiteral("Add source files to project"));

    auto* grid = new QGridLayout(this);

    m_wndFromDirectory = new QRadioButton(QStringLiteral("Add source files from directory"), this);
    m_wndFromDirectory->setObjectName(QStringLiteral("fromDirectory"));
    grid->addWidget(m_wndFromDirectory, 0, 0, 1, 2);
    m_wndBrowseDirectory = new QPushButton(QStringLiteral("Browse..."), this);
    m_wndBrowseDirectory->setObjectName(QStringLiteral("browseDirectory"));
    m_wndBrowseDirectory->setAutoDefault(false);
    grid->addWidget(m_wndBrowseDirectory, 0, 2);

    m_wndFromProject =
        new QRadioButton(QStringLiteral("Add source files from DEVStudio project [*.dsp]"), this);
    m_wndFromProject->setObjectName(QStringLiteral("fromProject"));
    grid->addWidget(m_wndFromProject, 1, 0, 1, 2);
    m_wndBrowseProject = new QPushButton(QStringLiteral("Browse..."), this);
    m_wndBrowseProject->setObjectName(QStringLiteral("browseProject"));
    m_wndBrowseProject->setAutoDefault(false);
    // Starts disabled, matching the directory kind, whose controls OnInitDialog leaves as made
    // when m_bFromDirectory is set.
    m_wndBrowseProject->setEnabled(false);
    grid->addWidget(m_wndBrowseProject, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("File extensions:"), this), 2, 0);
    m_wndExtensions = new QComboBox(this);
    m_wndExtensions->setObjectName(QStringLiteral("extensions"));
    m_wndExtensions->setEditable(true);
    // Typed text is never added to the list; the list is only rebuilt from m_strHistory by
    // FillExtensionList.
    m_wndExtensions->setInsertPolicy(QComboBox::NoInsert);
    // The validator is parented to the combo box, which deletes it.
    m_wndExtensions->setValidator(new UpperCaseValidator(m_wndExtensions));
    m_wndExtensions->setMinimumWidth(280);
    grid->addWidget(m_wndExtensions, 2, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Source path:"), this), 3, 0);
    m_wndPath = new QLineEdit(this);
    m_wndPath->setObjectName(QStringLiteral("sourcePath"));
    grid->addWidget(m_wndPath, 3, 1, 1, 2);

    m_wndSubdirectories = new QCheckBox(QStringLiteral("Include subdirectories"), this);
    m_wndSubdirectories->setObjectName(QStringLiteral("subdirectories"));
    grid->addWidget(m_wndSubdirectories, 4, 0, 1, 2);

    m_wndOk = new QPushButton(QStringLiteral("OK"), this);
    m_wndOk->setObjectName(QStringLiteral("ok"));
    m_wndOk->setDefault(true);
    grid->addWidget(m_wndOk, 0, 3);
    m_wndCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_wndCancel->setObjectName(QStringLiteral("cancel"));
    m_wndCancel->setAutoDefault(false);
    grid->addWidget(m_wndCancel, 1, 3);
    grid->setRowStretch(5, 1);

    connect(m_wndFromDirectory, &QRadioButton::clicked, this, [this] { OnFromDirectory(); });
    connect(m_wndFromProject, &QRadioButton::clicked, this, [this] { OnFromProject(); });
    connect(m_wndBrowseDirectory, &QPushButton::clicked, this, [this] { OnBrowseDirectory(); });
    connect(m_wndBrowseProject, &QPushButton::clicked, this, [this] { OnBrowseProject(); });
    connect(m_wndOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_wndCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

const std::array<QString, CDlgAddFiles::kHistoryCount>& CDlgAddFiles::DefaultHistory() {
    // Built once on first call; the slots after the four given entries are empty strings.
    static const std::array<QString, kHistoryCount> history = {
        QStringLiteral("H;C;CPP"),
        QStringLiteral("HPP;CPP"),
        QStringLiteral("H;C;CPP;HPP"),
        QStringLiteral("BAS;FRM"),
    };
    return history;
}

void CDlgAddFiles::OnInitDialog() {
    CDialog::OnInitDialog();
    m_wndPath->clear();
    // In edit mode only the title changes here; OnOK then leaves the stored history alone.
    if (!m_bAddMode)
        setWindowTitle(QStringLiteral("Edit search properties"));

    // Only the kind's own controls change; the others keep their state.
    if (m_bFromDirectory) {
        m_wndFromDirectory->setChecked(true);
    } else {
        m_wndFromProject->setChecked(true);
        m_wndSubdirectories->setEnabled(false);
        m_wndBrowseDirectory->setEnabled(false);
        m_wndBrowseProject->setEnabled(true);
    }
    if (m_bSubdirectories)
        m_wndSubdirectories->setChecked(true);

    CProfileSection profile(kSettingsSection);
    profile.GetStringList(m_strHistory, Setting::Exts0);
    // Seeding happens only when the first entry is empty; the list is read back, so m_strHistory
    // holds exactly what is stored.
    if (m_strHistory[0].isEmpty()) {
        profile.WriteStringList(DefaultHistory(), Setting::Exts0);
        profile.GetStringList(m_strHistory, Setting::Exts0);
    }
    // The list shows the non-empty entries in order; keep them together at
    // the front, so that a position in the list is a position in the history.
    std::array<QString, kHistoryCount> packed;
    // Example: {"A", "", "B", "", ...} becomes {"A", "B", "", ...}, so combo row i is history
    // entry i, which UpdateHistory relies on.
    int n = 0;
    for (const QString& entry : m_strHistory) {
        if (!entry.isEmpty())
            packed[n++] = entry;
    }
    m_strHistory = packed;
    FillExtensionList();

    // The path field was cleared above, so an empty m_strPath leaves it empty.
    if (!m_strPath.isEmpty())
        m_wndPath->setText(m_strPath);
    // A caller-given list goes into the edit field without selecting a row; otherwise the first,
    // most recent entry is shown.
    if (!m_strExtensions.isEmpty())
        m_wndExtensions->setEditText(m_strExtensions.toUpper());
    else if (m_wndExtensions->count() > 0)
        m_wndExtensions->setCurrentIndex(0);
}

void CDlgAddFiles::FillExtensionList() {
    m_wndExtensions->clear();
    for (const QString& entry : m_strHistory) {
        if (!entry.isEmpty())
            m_wndExtensions->addItem(entry.toUpper());
    }
}

// Shared by both radio buttons; the subdirectories box and directory Browse follow the directory
// kind, and the project Browse the other.
void CDlgAddFiles::SetKind(bool fromDirectory) {
    m_wndSubdirectories->setEnabled(fromDirectory);
    m_wndBrowseDirectory->setEnabled(fromDirectory);
    m_wndBrowseProject->setEnabled(!fromDirectory);
}

void CDlgAddFiles::OnFromDirectory() {
    SetKind(true);
}

void CDlgAddFiles::OnFromProject() {
    SetKind(false);
}

void CDlgAddFiles::OnBrowseProject() {
    const QString path = Platform().GetOpenFileName(
        this, QStringLiteral("Open"), QDir::homePath() + QStringLiteral("/Project"),
        QStringLiteral("Dveloper Studio Project (*.dsp);;All Files (*)"));
    if (!path.isEmpty())
        m_wndPath->setText(path);
}

void CDlgAddFiles::OnBrowseDirectory() {
    CChooseDir chooser(Platform(), this, QDir::homePath());
    if (chooser.DoModal() != IDOK)
        return;
    QString dir = chooser.m_strDir;
    // Example: a chosen "/src" becomes "/src/".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    m_wndPath->setText(dir);
    update();
}

void CDlgAddFiles::OnOK() {
    // The text is cut to kMaxExtensions characters before the checks, so an overlong list is
    // shortened, not refused.
    const QString extensions = m_wndExtensions->currentText().left(kMaxExtensions);
    const QString path = m_wndPath->text();
    // A failed check shows a message and returns without closing; no member has changed yet.
    if (extensions.isEmpty()) {
        Platform().MessageBox(this, QStringLiteral("Please enter source files extensions."),
                              MessageIcon::Exclamation);
        return;
    }
    if (path.isEmpty()) {
        Platform().MessageBox(this, QStringLiteral("Please enter source path."),
                              MessageIcon::Exclamation);
        return;
    }
    m_strExtensions = extensions;
    m_strPath = path;
    // The directory Browse button is enabled exactly while the directory kind
    // is the one chosen last.
    m_bFromDirectory = m_wndBrowseDirectory->isEnabled() ? 1 : 0;
    m_bSubdirectories = m_wndSubdirectories->isChecked() ? 1 : 0;
    // Only add mode records the list in the history and stores all ten entries.
    if (m_bAddMode) {
        UpdateHistory(extensions);
        // The temporary profile object goes at the end of this statement, so the write reaches the
        // disk before the dialog closes.
        CProfileSection(kSettingsSection).WriteStringList(m_strHistory, Setting::Exts0);
    }
    CDialog::OnOK();
}

// k becomes the row that already holds the text (compared without case), or the last slot when
// none does. Entries 0 to k-1 shift down one place, overwriting slot k, and the text goes to slot
// 0. Example: {A, B, C, ...} with "C" found at 2 gives {C, A, B, ...}; a new text drops the tenth
// entry.
void CDlgAddFiles::UpdateHistory(const QString& text) {
    int k = kHistoryCount - 1;
    for (int i = 0; i < m_wndExtensions->count(); ++i) {
        if (QString::compare(m_wndExtensions->itemText(i), text, Qt::CaseInsensitive) == 0) {
            k = i;
            break;
        }
    }
    for (int i = k; i > 0; --i)
        m_strHistory[i] = m_strHistory[i - 1];
    m_strHistory[0] = text;
    FillExtensionList();
    // Refilling the box changes its current item, so the field is set back to the text just used.
    m_wndExtensions->setEditText(text);
}
