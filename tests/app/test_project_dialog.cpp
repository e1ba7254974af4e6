// The source dialog: the remembered extension lists, upper-case input, the
// two kinds, the Browse buttons, the validation messages and edit mode.
#include "ChooseDir.h"
#include "DlgAddFiles.h"
#include "ProfileSection.h"
#include "ScriptedPlatform.h"
#include "SettingsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using History = std::array<QString, CDlgAddFiles::kHistoryCount>;

// Reads the ten Exts entries through the settings store, in the same way the dialog reads its
// history.
History StoredHistory() {
    History history;
    CProfileSection(kSettingsSection).GetStringList(history, Setting::Exts0);
    return history;
}

// Writes all ten entries, empty ones included, to seed the history for a case.
void StoreHistory(const History& history) {
    CProfileSection(kSettingsSection).WriteStringList(history, Setting::Exts0);
}

// Collects the combo box's item texts in list order, so the listed history can be compared as a
// whole.
QStringList ListedEntries(const CDlgAddFiles& dlg) {
    QStringList items;
    for (int i = 0; i < dlg.m_wndExtensions->count(); ++i)
        items << dlg.m_wndExtensions->itemText(i);
    return items;
}

// Fills the first count slots with E0, E1 and so on, and leaves the rest empty. For example,
// Numbered(3) gives E0, E1, E2 and then seven empty strings.
History Numbered(int count) {
    History history;
    for (int i = 0; i < count; ++i)
        history[i] = QStringLiteral("E%1").arg(i);
    return history;
}

// Each run records what the dialog handed back in the fields below. The -1 starting values show
// whether a run has set the flags.
class SourceDialog : public SettingsTest {
protected:
    // Opens the dialog as the add command does; `user` plays the user.
    // `script` adds the answers for what the dialog itself asks.
    int RunAdd(const std::function<int(CDlgAddFiles&)>& user,
               const std::function<void()>& script = {}) {
        CDlgAddFiles dlg(m_platform);
        // These presets make the dialog open in add mode with the directory kind and both check
        // boxes on.
        dlg.m_bAddMode = 1;
        dlg.m_bSubdirectories = 1;
        dlg.m_bFromDirectory = 1;
        // The answer is queued before DoModal, which gives the dialog to the scripted platform.
        // The platform passes the base CDialog, so the cast recovers the source dialog.
        m_platform.AnswerDialog([&](CDialog& d) { return user(static_cast<CDlgAddFiles&>(d)); });
        // The script queues the answers for message boxes and pickers that the dialog opens while
        // the user function runs.
        if (script)
            script();
        const int result = dlg.DoModal();
        // Path and extensions are copied after DoModal returns, so each test sees the values the
        // dialog leaves in its members.
        m_out = {dlg.m_strPath, dlg.m_strExtensions};
        m_fromDirectory = dlg.m_bFromDirectory;
        m_subdirs = dlg.m_bSubdirectories;
        return result;
    }

    // OnOK either accepts or keeps the dialog open after a validation message. The result maps
    // that to IDOK or IDCANCEL, so the user function can return it as the dialog's answer.
    static int PressOk(CDlgAddFiles& dlg) {
        dlg.OnOK();
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }

    CScriptedPlatform m_platform;
    QStringList m_out;
    int m_fromDirectory = -1;
    int m_subdirs = -1;
};

} // namespace

// With no stored history, the dialog lists the four default entries and selects the first. Closing
// it, even with Cancel, writes the whole default history.
TEST_F(SourceDialog, FirstOpeningWritesTheDefaultHistory) {
    const int result = RunAdd([](CDlgAddFiles& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Add source files to project"));
        EXPECT_EQ(ListedEntries(dlg),
                  QStringList({QStringLiteral("H;C;CPP"), QStringLiteral("HPP;CPP"),
                               QStringLiteral("H;C;CPP;HPP"), QStringLiteral("BAS;FRM")}));
        EXPECT_EQ(dlg.m_wndExtensions->currentText(), QStringLiteral("H;C;CPP"));
        EXPECT_TRUE(dlg.m_wndFromDirectory->isChecked());
        EXPECT_TRUE(dlg.m_wndSubdirectories->isChecked());
        EXPECT_TRUE(dlg.m_wndBrowseDirectory->isEnabled());
        EXPECT_FALSE(dlg.m_wndBrowseProject->isEnabled());
        EXPECT_TRUE(dlg.m_wndPath->text().isEmpty());
        return int(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(StoredHistory(), CDlgAddFiles::DefaultHistory());
    // Slots 4..9, after the four defaults, must exist in the store as empty strings. isValid tells
    // a stored empty value apart from a missing key.
    for (int i = 4; i < 10; ++i) {
        const QVariant value = Stored(qPrintable(QStringLiteral("Exts%1").arg(i)));
        EXPECT_TRUE(value.isValid()) << i << ": empty entries are written too";
        EXPECT_EQ(value.toString(), QString()) << i;
    }
}

TEST_F(SourceDialog, HistoryUpdateOnAdd) {
    struct Case {
        const char* name;
        History before;
        QString typed;
        History after;
    };
    const History ten = Numbered(10);
    History movedTwo = ten;
    // Choosing E2 puts it first and moves E0 and E1 down by one, while E3..E9 keep their places.
    movedTwo[0] = QStringLiteral("E2");
    movedTwo[1] = QStringLiteral("E0");
    movedTwo[2] = QStringLiteral("E1");
    // A new entry on a full list goes first and pushes E0..E8 down one place each, so E9 falls off
    // the end.
    History eleventh;
    eleventh[0] = QStringLiteral("NEW");
    for (int i = 1; i < 10; ++i)
        eleventh[i] = ten[i - 1];
    // With three entries, X goes first, E0..E2 move to slots 1..3, and slots 4..9 stay empty.
    History shortList = Numbered(3);
    History shortAfter;
    shortAfter[0] = QStringLiteral("X");
    for (int i = 1; i < 4; ++i)
        shortAfter[i] = shortList[i - 1];
    // A in slot 0 and B in slot 3 with empty slots between them: choosing B gives B then A, and
    // the gap closes up.
    History gaps;
    gaps[0] = QStringLiteral("A");
    gaps[3] = QStringLiteral("B");
    History gapsAfter;
    gapsAfter[0] = QStringLiteral("B");
    gapsAfter[1] = QStringLiteral("A");
    const Case cases[] = {
        {"entry_2_moves_to_the_front", ten, QStringLiteral("E2"), movedTwo},
        {"found_ignoring_case", ten, QStringLiteral("e2"), movedTwo},
        {"eleventh_list_drops_entry_9", ten, QStringLiteral("NEW"), eleventh},
        {"new_list_with_free_entries", shortList, QStringLiteral("X"), shortAfter},
        {"entry_0_stays", ten, QStringLiteral("E0"), ten},
        {"stored_gaps_close_up", gaps, QStringLiteral("B"), gapsAfter},
    };
    for (const Case& c : cases) {
        // Each case seeds its own history again, because the OK of the previous case stored a
        // changed list.
        StoreHistory(c.before);
        const QString path = QDir::tempPath() + QLatin1Char('/');
        const int result = RunAdd([&](CDlgAddFiles& dlg) {
            // The text is cleared and then typed key by key, so the dialog's upper-casing of typed
            // input applies. The expected extensions are therefore the typed text in upper case.
            dlg.m_wndExtensions->setEditText(QString());
            QTest::keyClicks(dlg.m_wndExtensions->lineEdit(), c.typed);
            // The path is the temporary directory with a final separator.
            dlg.m_wndPath->setText(path);
            return PressOk(dlg);
        });
        EXPECT_EQ(result, IDOK) << c.name;
        EXPECT_EQ(StoredHistory(), c.after) << c.name;
        EXPECT_EQ(m_out, QStringList({path, c.typed.toUpper()})) << c.name;
    }
}

TEST_F(SourceDialog, TypedTextIsShownAndStoredInUpperCase) {
    RunAdd([](CDlgAddFiles& dlg) {
        dlg.m_wndExtensions->setEditText(QString());
        QTest::keyClicks(dlg.m_wndExtensions->lineEdit(), QStringLiteral("cpp; hxx"));
        // The combo box shows the upper-case text while it is being typed, with the space kept.
        EXPECT_EQ(dlg.m_wndExtensions->currentText(), QStringLiteral("CPP; HXX"));
        dlg.m_wndPath->setText(QStringLiteral("/src/"));
        return PressOk(dlg);
    });
    EXPECT_EQ(m_out.value(1), QStringLiteral("CPP; HXX"));
    EXPECT_EQ(StoredHistory()[0], QStringLiteral("CPP; HXX"));
}

TEST_F(SourceDialog, ValidationKeepsTheDialogOpen) {
    const int result = RunAdd(
        [](CDlgAddFiles& dlg) {
            dlg.m_wndExtensions->setEditText(QString());
            // With both fields empty, the extensions message comes first and the dialog stays
            // open, so PressOk reports IDCANCEL.
            EXPECT_EQ(PressOk(dlg), IDCANCEL) << "both empty";
            dlg.m_wndExtensions->setEditText(QStringLiteral("CPP"));
            // With extensions filled but no path, the path message is shown and the typed
            // extensions stay in the box.
            EXPECT_EQ(PressOk(dlg), IDCANCEL) << "path empty";
            EXPECT_EQ(dlg.m_wndExtensions->currentText(), QStringLiteral("CPP")) << "input kept";
            dlg.m_wndPath->setText(QStringLiteral("no such place"));
            return PressOk(dlg);
        },
        [this] {
            // One OK answer is queued for each of the two validation messages.
            m_platform.AnswerMessage(IDOK);
            m_platform.AnswerMessage(IDOK);
        });
    EXPECT_EQ(result, IDOK);
    // The dialog's own text is taken as typed: no separator, no check.
    EXPECT_EQ(m_out.value(0), QStringLiteral("no such place"));
    // Only message boxes are kept from everything the platform showed, in the order they appeared,
    // and each must carry the exclamation icon.
    QStringList messages;
    for (const auto& shown : m_platform.shown()) {
        if (shown.kind == CScriptedPlatform::Kind::Message) {
            messages << shown.text;
            EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
        }
    }
    EXPECT_EQ(messages, QStringList({QStringLiteral("Please enter source files extensions."),
                                     QStringLiteral("Please enter source path.")}));
}

TEST_F(SourceDialog, ExtensionTextIsCutAt254Characters) {
    RunAdd([](CDlgAddFiles& dlg) {
        // The text is 300 characters long and is set directly. The value handed back holds its
        // first 254 characters.
        dlg.m_wndExtensions->setEditText(QString(300, QLatin1Char('C')));
        dlg.m_wndPath->setText(QStringLiteral("/src/"));
        return PressOk(dlg);
    });
    EXPECT_EQ(m_out.value(1).size(), 254);
}

TEST_F(SourceDialog, KindSwitchKeepsTheCheckMark) {
    RunAdd([](CDlgAddFiles& dlg) {
        // Switching to the project kind disables the checked subdirectories box without clearing
        // it. After OK, m_fromDirectory is 0 while m_subdirs stays 1.
        dlg.m_wndSubdirectories->setChecked(true);
        dlg.m_wndFromProject->click();
        EXPECT_FALSE(dlg.m_wndSubdirectories->isEnabled());
        EXPECT_FALSE(dlg.m_wndBrowseDirectory->isEnabled());
        EXPECT_TRUE(dlg.m_wndBrowseProject->isEnabled());
        dlg.m_wndPath->setText(QStringLiteral("/p/x.dsp"));
        return PressOk(dlg);
    });
    EXPECT_EQ(m_fromDirectory, 0);
    EXPECT_EQ(m_subdirs, 1);
}

// Edit mode shows its own title and the given extensions in upper case. On OK it takes the new
// text into m_strExtensions, but the stored history stays as seeded.
TEST_F(SourceDialog, EditModeLeavesTheHistoryAlone) {
    const History before = Numbered(10);
    StoreHistory(before);
    CDlgAddFiles dlg(m_platform);
    dlg.m_bAddMode = 0;
    dlg.m_bFromDirectory = 1;
    dlg.m_strPath = QStringLiteral("/src/");
    dlg.m_strExtensions = QStringLiteral("cpp");
    m_platform.AnswerDialog([](CDialog& d) {
        auto& dlg = static_cast<CDlgAddFiles&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit search properties"));
        EXPECT_EQ(dlg.m_wndExtensions->currentText(), QStringLiteral("CPP"));
        EXPECT_FALSE(dlg.m_wndSubdirectories->isChecked());
        dlg.m_wndExtensions->setEditText(QStringLiteral("NEW;LIST"));
        return PressOk(dlg);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strExtensions, QStringLiteral("NEW;LIST"));
    EXPECT_EQ(StoredHistory(), before);
}

TEST_F(SourceDialog, BrowseButtonsFillOnlyThePath) {
    const QString home = QDir::homePath();
    RunAdd(
        [](CDlgAddFiles& dlg) {
            // The first directory answer, "/work/src", fills the path with a final separator. The
            // second answer is empty, which acts as a cancel and leaves the path unchanged.
            dlg.m_wndBrowseDirectory->click();
            EXPECT_EQ(dlg.m_wndPath->text(), QStringLiteral("/work/src/"));
            dlg.m_wndBrowseDirectory->click();
            EXPECT_EQ(dlg.m_wndPath->text(), QStringLiteral("/work/src/")) << "cancel keeps it";
            dlg.m_wndFromProject->click();
            // The project Browse puts the chosen file into the path and leaves the kind and the
            // extensions as they were.
            dlg.m_wndBrowseProject->click();
            EXPECT_EQ(dlg.m_wndPath->text(), QStringLiteral("/proj/p.dsp"));
            EXPECT_TRUE(dlg.m_wndFromProject->isChecked()) << "the kind stays";
            EXPECT_EQ(dlg.m_wndExtensions->currentText(), QStringLiteral("H;C;CPP"));
            return int(IDCANCEL);
        },
        [this] {
            m_platform.AnswerDirectory(QStringLiteral("/work/src"));
            m_platform.AnswerDirectory(QString()); // Cancel
            m_platform.AnswerOpenFile(QStringLiteral("/proj/p.dsp"));
        });
    // Four things are shown: the dialog, two directory pickers and the open-file picker. The first
    // directory picker, at index 1, starts in home, and the file picker, at index 3, starts in
    // home/Project with the project filter.
    const auto& shown = m_platform.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].directory, home);
    EXPECT_EQ(shown[3].directory, home + QStringLiteral("/Project"));
    EXPECT_EQ(shown[3].filter, QStringLiteral("Dveloper Studio Project (*.dsp);;All Files (*)"));
}

// An answer of "/a/b/" becomes "/a/b" with its final separator removed. An empty answer counts as
// a cancel and leaves m_strDir empty.
TEST(ChooseDir, ReturnsTheDirectoryWithoutFinalSeparator) {
    CScriptedPlatform platform;
    platform.AnswerDirectory(QStringLiteral("/a/b/"));
    platform.AnswerDirectory(QString());
    CChooseDir first(platform, nullptr, QDir::homePath());
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.m_strDir, QStringLiteral("/a/b"));
    CChooseDir second(platform, nullptr, QDir::homePath());
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_TRUE(second.m_strDir.isEmpty());
}
