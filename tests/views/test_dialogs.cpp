// The column chooser and the extension definitions dialog, played through
// the scripted platform as a user would: every chooser button at its limits,
// OK and Cancel, and the extension settings from first use on.
#include "CustomizeDlg.h"
#include "DefExtsDlg.h"
#include "ListViewEx.h"
#include "MainFrm.h"
#include "Resource.h"
#include "ScriptedPlatform.h"
#include "SettingsFixture.h"
#include "UpperCaseEdit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Texts of all items from the first row to the last.
QStringList Items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The selected row of a list box, or -1.
int Selected(const QListWidget* list) {
    // Only the first selected item is read; the lists are used with single rows selected.
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.constFirst());
}

// The button is looked up by object name among the dialog's children. A failed ASSERT inside this
// void helper returns only from the helper, and the calling test goes on.
void Click(CDialog& dlg, const char* button) {
    auto* found = dlg.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

// Any result other than Accepted, including a reject, maps to IDCANCEL; the scripted answers
// return this so that DoModal reports what the buttons did.
int Result(const CDialog& dlg) {
    return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The titles in table order, which is the order of the letters A to N in the stored column string.
const QStringList kAllTitles = {"File name", "Lines",  "Effective", "E%",    "Comment",
                                "C%",        "Blank",  "B%",        "Func.", "avg CC",
                                "min CC",    "max CC", "class",     "struct"};

// The titles the list view shows, in display order.
QStringList ShownTitles(const CListViewEx& list) {
    QStringList out;
    // The loop walks the model's column indexes and reads each header title from the model,
    // leaving hidden columns out.
    for (int i = 0; i < list.GetColumnCount(); ++i) {
        if (!list.isColumnHidden(i))
            out << list.model()->headerData(i, Qt::Horizontal).toString();
    }
    return out;
}

class ColumnChooser : public SettingsTest {
protected:
    // Each test gets a new metrics-layout list whose columns are rebuilt from the settings that
    // SettingsTest prepares.
    void SetUp() override {
        SettingsTest::SetUp();
        m_list = std::make_unique<CListViewEx>(LayoutFileMetrics);
        m_list->RebuildColumns();
    }

    // Runs the chooser on the list with `user` playing the user.
    int Run(std::function<void(CCustomizeDlg&)> user) {
        // The scripted platform calls this answer when the dialog is shown modally; the returned
        // code is what DoModal gives back.
        m_platform.AnswerDialog([user](CDialog& dlg) {
            user(static_cast<CCustomizeDlg&>(dlg));
            return Result(dlg);
        });
        CCustomizeDlg dlg(m_platform);
        // The chooser reads its lists from this view and rebuilds it on OK, so the view has to be
        // set before DoModal.
        dlg.m_pListView = m_list.get();
        return dlg.DoModal();
    }

    static void SelectDisplayed(CCustomizeDlg& dlg, const QString& title) {
        QListWidget* list = dlg.DisplayedList();
        const auto found = list->findItems(title, Qt::MatchExactly);
        // Exactly one match is required; a second match would leave the choice of row ambiguous.
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        list->setCurrentItem(found[0]);
    }

    CScriptedPlatform m_platform;
    std::unique_ptr<CListViewEx> m_list;
};

TEST_F(ColumnChooser, OpensWithEveryColumnDisplayedInOrder) {
    EXPECT_EQ(Run([](CCustomizeDlg& dlg) {
                  EXPECT_EQ(dlg.objectName(), QStringLiteral("customizeDlg"));
                  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Columns"));
                  EXPECT_EQ(Items(dlg.DisplayedList()), kAllTitles);
                  EXPECT_EQ(dlg.AvailableList()->count(), 0);
                  Click(dlg, "ok");
              }),
              IDOK);
    EXPECT_EQ(ShownTitles(*m_list), kAllTitles);
}

TEST_F(ColumnChooser, RemovedColumnsComeBackInTableOrderAndAreStoredAtExit) {
    // Removing a row also clears the selection, as the -1 check shows, so each following button
    // click needs a fresh selection.
    EXPECT_EQ(Run([](CCustomizeDlg& dlg) {
                  SelectDisplayed(dlg, QStringLiteral("C%"));
                  Click(dlg, "remove");
                  EXPECT_EQ(Selected(dlg.DisplayedList()), -1);
                  SelectDisplayed(dlg, QStringLiteral("E%"));
                  Click(dlg, "remove");
                  // While the dialog is open, removed columns are listed in the order they were
                  // removed: C% first, then E%.
                  EXPECT_EQ(Items(dlg.AvailableList()), QStringList({"C%", "E%"}));
                  Click(dlg, "ok");
              }),
              IDOK);
    // Rebuilt at once: 12 columns.
    QStringList twelve = kAllTitles;
    twelve.removeAll(QStringLiteral("E%"));
    twelve.removeAll(QStringLiteral("C%"));
    EXPECT_EQ(ShownTitles(*m_list), twelve);

    // The next opening lists the hidden ones in table order.
    Run([](CCustomizeDlg& dlg) {
        // On reopening, the hidden columns are listed in table order, so E% comes before C%.
        EXPECT_EQ(Items(dlg.AvailableList()), QStringList({"E%", "C%"}));
        EXPECT_EQ(Items(dlg.DisplayedList()).size(), 12);
        Click(dlg, "cancel");
    });
    // Destroying the list stores its order: the letters of the shown columns in display order,
    // followed by one '@' per hidden column, fourteen characters in all.
    m_list.reset();
    EXPECT_EQ(Stored("VisibleColumns").toString(), QStringLiteral("ABCEGHIJKLMN@@"));
}

TEST_F(ColumnChooser, AddPutsTheColumnAtTheEnd) {
    // A thirteen-letter order without C is stored before a new list is made, so that list starts
    // with Effective hidden.
    Store("VisibleColumns", QStringLiteral("ABDEFGHIJKLMN"));
    m_list = std::make_unique<CListViewEx>(LayoutFileMetrics);
    Run([](CCustomizeDlg& dlg) {
        QListWidget* available = dlg.AvailableList();
        ASSERT_EQ(Items(available), QStringList{"Effective"});
        Click(dlg, "add"); // nothing selected: nothing happens
        EXPECT_EQ(available->count(), 1);
        available->setCurrentRow(0);
        Click(dlg, "add");
        EXPECT_EQ(available->count(), 0);
        EXPECT_EQ(Items(dlg.DisplayedList()).last(), QStringLiteral("Effective"));
        EXPECT_EQ(Selected(dlg.DisplayedList()), -1);
        EXPECT_EQ(Selected(available), -1);
        Click(dlg, "ok");
    });
    // The added column goes to the end of the order, which gives "ABDEFGHIJKLMNC".
    EXPECT_EQ(m_list->OrderString(), QStringLiteral("ABDEFGHIJKLMNC"));
    EXPECT_EQ(ShownTitles(*m_list).last(), QStringLiteral("Effective"));
}

TEST_F(ColumnChooser, ButtonsDoNothingAtTheirLimits) {
    Run([](CCustomizeDlg& dlg) {
        QListWidget* displayed = dlg.DisplayedList();
        // No selection: no button changes anything.
        for (const char* button : {"remove", "moveUp", "moveDown", "add"})
            Click(dlg, button);
        EXPECT_EQ(Items(displayed), kAllTitles);
        EXPECT_EQ(dlg.AvailableList()->count(), 0);

        struct Case {
            const char* selected;
            const char* button;
        };
        // The limits tested are these: File name can be neither removed nor moved, Lines cannot
        // pass above File name, and struct, the last row, cannot move down.
        for (const Case& c :
             {Case{"File name", "remove"}, Case{"File name", "moveUp"},
              Case{"File name", "moveDown"}, Case{"Lines", "moveUp"}, Case{"struct", "moveDown"}}) {
            SelectDisplayed(dlg, QLatin1String(c.selected));
            Click(dlg, c.button);
            EXPECT_EQ(Items(displayed), kAllTitles) << c.selected << " " << c.button;
            EXPECT_EQ(dlg.AvailableList()->count(), 0) << c.selected << " " << c.button;
        }
        Click(dlg, "cancel");
    });
}

TEST_F(ColumnChooser, MoveUpAndDownKeepTheItemSelected) {
    Run([](CCustomizeDlg& dlg) {
        QListWidget* displayed = dlg.DisplayedList();
        // Effective sits at row 2, so one move up takes it to row 1, directly under File name.
        SelectDisplayed(dlg, QStringLiteral("Effective")); // position 2
        Click(dlg, "moveUp");
        EXPECT_EQ(displayed->item(1)->text(), QStringLiteral("Effective"));
        EXPECT_EQ(Selected(displayed), 1);
        Click(dlg, "moveUp"); // right under "File name" now: stays
        EXPECT_EQ(Selected(displayed), 1);
        EXPECT_EQ(displayed->item(0)->text(), QStringLiteral("File name"));

        SelectDisplayed(dlg, QStringLiteral("class")); // position 12 of 14
        Click(dlg, "moveDown");
        EXPECT_EQ(Selected(displayed), 13);
        EXPECT_EQ(displayed->item(13)->text(), QStringLiteral("class"));
        Click(dlg, "moveDown"); // last: stays
        EXPECT_EQ(Selected(displayed), 13);
        Click(dlg, "ok");
    });
    // Effective moved above Lines (C before B), and class moved below struct (N before M).
    EXPECT_EQ(m_list->OrderString(), QStringLiteral("ACBDEFGHIJKLNM"));
}

TEST_F(ColumnChooser, EverythingButTheFileNameCanBeRemoved) {
    Run([](CCustomizeDlg& dlg) {
        QListWidget* displayed = dlg.DisplayedList();
        // The last row is selected again on each pass because every removal clears the selection.
        while (displayed->count() > 1) {
            displayed->setCurrentRow(displayed->count() - 1);
            Click(dlg, "remove");
        }
        // The last one stays, selected or not.
        displayed->setCurrentRow(0);
        Click(dlg, "remove");
        EXPECT_EQ(Items(displayed), QStringList{"File name"});
        // All thirteen columns other than File name are now available.
        EXPECT_EQ(dlg.AvailableList()->count(), 13);
        Click(dlg, "ok");
    });
    EXPECT_EQ(ShownTitles(*m_list), QStringList{"File name"});
    EXPECT_EQ(m_list->OrderString(), QStringLiteral("A@@@@@@@@@@@@@"));
}

TEST_F(ColumnChooser, CancelAfterChangesLeavesTheListAsItWas) {
    // The same changes are made twice, once undone with the Cancel button and once by a reject,
    // and both must leave the list and its order unchanged.
    for (const char* how : {"button", "escape"}) {
        EXPECT_EQ(Run([how](CCustomizeDlg& dlg) {
                      SelectDisplayed(dlg, QStringLiteral("Lines"));
                      Click(dlg, "remove");
                      SelectDisplayed(dlg, QStringLiteral("Blank"));
                      Click(dlg, "moveDown");
                      if (QByteArray(how) == "button")
                          Click(dlg, "cancel");
                      else
                          static_cast<QDialog&>(dlg).reject(); // Escape, close box
                  }),
                  IDCANCEL)
            << how;
        EXPECT_EQ(ShownTitles(*m_list), kAllTitles) << how;
        EXPECT_EQ(m_list->OrderString(), QStringLiteral("ABCDEFGHIJKLMN")) << how;
    }
}

// Tab moved the focus in the order the controls were made (Move Up, Remove,
// OK, Cancel, Move Down, Add, the lists), jumping across the dialog.
TEST_F(ColumnChooser, TabFollowsTheLayout) {
    Run([](CCustomizeDlg& dlg) {
        // Key clicks move the focus only inside an active window, so the dialog is shown,
        // activated and waited for first.
        dlg.show();
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // Starting from the available list, eight Tab presses pass all eight controls and come
        // back to it.
        dlg.AvailableList()->setFocus();
        const auto press = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            return QApplication::focusWidget()->objectName();
        };
        QStringList forward;
        for (int i = 0; i < 8; ++i)
            forward << press(Qt::Key_Tab);
        EXPECT_EQ(forward.join(' ').toStdString(),
                  "add remove displayed moveUp moveDown ok cancel available");
        QStringList back;
        // Backtab from the available list visits the controls in reverse order.
        for (int i = 0; i < 3; ++i)
            back << press(Qt::Key_Backtab);
        EXPECT_EQ(back.join(' ').toStdString(), "cancel ok moveDown");
        Click(dlg, "cancel");
        return Result(dlg);
    });
}

TEST_F(ColumnChooser, ColumnsCommandOpensItForTheMetricsList) {
    // The frame shares the fixture's scripted platform, so the answer registered below is used for
    // the dialog the command opens.
    CMainFrame frame(m_platform);
    frame.Create(QString());
    m_platform.AnswerDialog([](CDialog& dlg) {
        auto& chooser = static_cast<CCustomizeDlg&>(dlg);
        // Row 1 is Lines; removing it gives B's place to '@' at the end of the order string.
        chooser.DisplayedList()->setCurrentRow(1);
        Click(dlg, "remove");
        Click(dlg, "ok");
        return Result(dlg);
    });
    ASSERT_TRUE(frame.OnCommand(ID_TB_METRICS_COLUMNS));
    EXPECT_EQ(frame.MetricsList()->OrderString(), QStringLiteral("ACDEFGHIJKLMN@"));
    // The scripted platform records each dialog it showed, with the dialog's object name as the
    // text.
    ASSERT_EQ(m_platform.shown().size(), 1u);
    EXPECT_EQ(m_platform.shown()[0].text, QStringLiteral("customizeDlg"));
}

// ---- Extension definitions ---------------------------------------------------

class DefineExtensions : public SettingsTest {
protected:
    // Runs the dialog through the main window's command.
    void Run(std::function<void(CDefExtsDlg&)> user) {
        // The dialog is reached only through the frame's command, as a user would open it.
        m_platform.AnswerDialog([user](CDialog& dlg) {
            user(static_cast<CDefExtsDlg&>(dlg));
            return Result(dlg);
        });
        ASSERT_TRUE(m_frame->OnCommand(ID_DEFINE_EXTS));
    }

    void SetUp() override {
        SettingsTest::SetUp();
        m_frame = std::make_unique<CMainFrame>(m_platform);
        m_frame->Create(QString());
    }
    // The window is destroyed at the end of each test.
    void TearDown() override { m_frame.reset(); }

    // The order is C, C++ and Visual Basic, the same as in StoredLists, so the two can be compared
    // directly.
    static QStringList Fields(CDefExtsDlg& dlg) {
        return {dlg.CEdit()->text(), dlg.CppEdit()->text(), dlg.VbEdit()->text()};
    }
    static QStringList StoredLists() {
        return {Stored("C_Def_Exts").toString(), Stored("CPP_Def_Exts").toString(),
                Stored("VB_Def_Exts").toString()};
    }

    CScriptedPlatform m_platform;
    std::unique_ptr<CMainFrame> m_frame;
};

// With no stored lists, the dialog shows its defaults and writes the three lists even when
// cancelled. These defaults differ from the first-use lists a run writes, which are checked in
// test_file_metrics_run.cpp.
TEST_F(DefineExtensions, FirstOpeningStoresAndShowsItsOwnDefaultsEvenOnCancel) {
    Run([](CDefExtsDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Define file extensions"));
        EXPECT_EQ(Fields(dlg), QStringList({"C", "CPP; HPP", "BAS; FRM"}));
        EXPECT_EQ(dlg.DefaultLanguageBox()->currentIndex(), 0);
        EXPECT_EQ(dlg.DefaultLanguageBox()->currentText(), QStringLiteral("CPP"));
        EXPECT_EQ(dlg.DefaultLanguageBox()->count(), 3);
        Click(dlg, "cancel");
    });
    EXPECT_EQ(StoredLists(), QStringList({"C", "CPP; HPP", "BAS; FRM"}));
    // Cancel wrote nothing else.
    EXPECT_FALSE(Stored("Def_Def_Exts").isValid());
}

TEST_F(DefineExtensions, ConfirmingUntouchedStoresTheShownLanguage) {
    Run([](CDefExtsDlg& dlg) { Click(dlg, "ok"); });
    EXPECT_EQ(Stored("Def_Def_Exts").toInt(), 0);
    EXPECT_EQ(StoredLists(), QStringList({"C", "CPP; HPP", "BAS; FRM"}));
}

// Lists emptied and confirmed are stored as empty strings. When all three are empty, the next
// opening shows the defaults and stores them again, even on Cancel.
TEST_F(DefineExtensions, EmptiedListsAreStoredEmptyAndTheNextOpeningRestoresTheDefaults) {
    Run([](CDefExtsDlg& dlg) {
        dlg.CEdit()->clear();
        dlg.CppEdit()->clear();
        dlg.VbEdit()->clear();
        Click(dlg, "ok");
    });
    EXPECT_EQ(StoredLists(), QStringList({"", "", ""}));
    EXPECT_TRUE(Stored("C_Def_Exts").isValid()); // stored as empty, not deleted
    Run([](CDefExtsDlg& dlg) {
        EXPECT_EQ(Fields(dlg), QStringList({"C", "CPP; HPP", "BAS; FRM"}));
        Click(dlg, "cancel");
    });
    EXPECT_EQ(StoredLists(), QStringList({"C", "CPP; HPP", "BAS; FRM"}));
}

// Here C is stored empty and C++ holds "CXX", while VB was never stored; because one list is not
// empty, no defaults come back, and VB is shown empty.
TEST_F(DefineExtensions, OneEmptyListIsLeftEmpty) {
    Store("C_Def_Exts", QString());
    Store("CPP_Def_Exts", QStringLiteral("CXX"));
    Run([](CDefExtsDlg& dlg) {
        EXPECT_EQ(Fields(dlg), QStringList({"", "CXX", ""}));
        Click(dlg, "cancel");
    });
    EXPECT_EQ(StoredLists(), QStringList({"", "CXX", ""}));
}

TEST_F(DefineExtensions, StoredDefaultLanguage) {
    // Stored values 0 to 2 are shown and written back unchanged, -1 is shown and written as 1, and
    // 3 or -7 leave no selection, with OK writing 1.
    struct Case {
        int stored;
        int shown; // -1: no selection
        int written;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 2}, Case{-1, 1, 1},
                          Case{3, -1, 1}, Case{-7, -1, 1}}) {
        // Each pass overwrites the stored value before the frame's command opens the dialog again.
        Store("Def_Def_Exts", c.stored);
        Run([&c](CDefExtsDlg& dlg) {
            EXPECT_EQ(dlg.DefaultLanguageBox()->currentIndex(), c.shown) << c.stored;
            Click(dlg, "ok");
        });
        EXPECT_EQ(Stored("Def_Def_Exts").toInt(), c.written) << c.stored;
    }
    // A chosen language is stored by its position.
    Run([](CDefExtsDlg& dlg) {
        dlg.DefaultLanguageBox()->setCurrentIndex(2);
        EXPECT_EQ(dlg.DefaultLanguageBox()->currentText(), QStringLiteral("VISUAL BASIC"));
        Click(dlg, "ok");
    });
    EXPECT_EQ(Stored("Def_Def_Exts").toInt(), 2);
}

// Typed text goes through the edit's key handling and comes out in upper case, with the cursor
// after the seventh character. A value set with setText is also stored in upper case.
TEST_F(DefineExtensions, TypedExtensionsAreShownAndStoredInUpperCase) {
    Run([](CDefExtsDlg& dlg) {
        dlg.CppEdit()->clear();
        QTest::keyClicks(dlg.CppEdit(), QStringLiteral("cxx; hh"));
        EXPECT_EQ(dlg.CppEdit()->text(), QStringLiteral("CXX; HH"));
        EXPECT_EQ(dlg.CppEdit()->cursorPosition(), 7);
        dlg.VbEdit()->setText(QStringLiteral("cls"));
        Click(dlg, "ok");
    });
    EXPECT_EQ(StoredLists(), QStringList({"C", "CXX; HH", "CLS"}));
}

} // namespace
