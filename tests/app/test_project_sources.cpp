// Source collection through the main window: Add files, Edit properties,
// Refresh files and Remove files, with real directories and project files.
#include "ProjectFixture.h"

#include "TotalsView.h"

namespace {

// This is the totals pane text after three matching files are found, and the trailing newline is
// part of it.
const QString kFound3 = QStringLiteral("found 3 files meeting extensions.\n");

} // namespace

using ProjectSources = ProjectTest;

TEST_F(ProjectSources, AddDirectoryTypedWithoutSeparator) {
    Write(QStringLiteral("src/a.cpp"));
    Write(QStringLiteral("src/b.h"));
    Write(QStringLiteral("src/sub/c.cpp"));
    Write(QStringLiteral("src/readme.txt"));
    // The extensions "cpp; H" match a.cpp, b.h and sub/c.cpp despite the case and the space, while
    // readme.txt is left out.
    Add({Dir(QStringLiteral("src")), QStringLiteral("cpp; H")});

    // One source item is added. Its text ends with a separator, it has the directory image, it is
    // checked, and it becomes the current source.
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    QTreeWidgetItem* source = Source(0);
    EXPECT_EQ(source->text(0), m_dir.filePath(QStringLiteral("src/")));
    EXPECT_EQ(CTreeViewEx::ImageOf(source), ImageDirectory);
    EXPECT_TRUE(CTreeViewEx::IsChecked(source));
    EXPECT_EQ(m_frame->CurrentSource(), source);
    const mtrc_search* search = CTreeViewEx::SearchOf(source);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->subdirs, 1);
    EXPECT_EQ(search->files, nullptr) << "the records hang on the items now";
    // Each of the three files found becomes a checked child of the source.
    ASSERT_EQ(source->childCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CTreeViewEx::IsChecked(source->child(i)));
    EXPECT_EQ(m_frame->TotalsPane()->GetText(), kFound3);
    EXPECT_EQ(m_frame->MessageText(), QStringLiteral("Ready"));
    EXPECT_TRUE(m_frame->IsModified());
    EXPECT_TRUE(Messages().isEmpty());
}

// With subdirectories off, only the top directory is searched, so sub/c.cpp is not listed.
TEST_F(ProjectSources, AddWithoutSubdirectories) {
    Write(QStringLiteral("src/a.cpp"));
    Write(QStringLiteral("src/sub/c.cpp"));
    Add({Dir(QStringLiteral("src")), QStringLiteral("CPP"), false});
    EXPECT_EQ(FileStates(0), QStringList(QStringLiteral("a.cpp")));
    EXPECT_EQ(CTreeViewEx::SearchOf(Source(0))->subdirs, 0);
}

// Each failure leaves the tree empty with no current source, shows one OK-only message, and still
// marks the project modified.
TEST_F(ProjectSources, FailedSearchesAddNothingButModify) {
    struct Case {
        const char* name;
        QString path;
        QString exts;
        bool fromDirectory;
        QString message;
        MessageIcon icon;
        QString pane;
    };
    Write(QStringLiteral("empty/readme.txt"));
    // A ten-byte project file fails the search with the same message and pane text as a missing
    // directory.
    const QString shortDsp = Write(QStringLiteral("p/short.dsp"), "0123456789");
    const Case cases[] = {
        {"nothing_matches", Dir(QStringLiteral("empty")), QStringLiteral("CPP"), true,
         QStringLiteral("No files foud"), MessageIcon::Information,
         QStringLiteral("No files foud meeting extensions.")},
        {"missing_directory", m_dir.filePath(QStringLiteral("gone")), QStringLiteral("CPP"), true,
         QStringLiteral("File search filed!"), MessageIcon::Exclamation,
         QStringLiteral("File search filed! Directory or project file may be corrupt.")},
        {"project_file_of_10_bytes", shortDsp, QStringLiteral("CPP"), false,
         QStringLiteral("File search filed!"), MessageIcon::Exclamation,
         QStringLiteral("File search filed! Directory or project file may be corrupt.")},
    };
    for (const Case& c : cases) {
        // The flag is cleared before each case, so each case proves that its own failure set it.
        m_frame->SetModified(false);
        Add({c.path, c.exts, true, c.fromDirectory}, 1);
        EXPECT_EQ(Tree().topLevelItemCount(), 0) << c.name;
        EXPECT_EQ(m_frame->CurrentSource(), nullptr) << c.name;
        // The last box shown is checked: the information icon when nothing matches, and the
        // exclamation icon when the search fails.
        ASSERT_FALSE(m_platform.shown().empty());
        const auto& shown = m_platform.shown().back();
        EXPECT_EQ(shown.text, c.message) << c.name;
        EXPECT_EQ(shown.icon, c.icon) << c.name;
        EXPECT_EQ(shown.buttons, MessageButtons::Ok) << c.name;
        EXPECT_EQ(m_frame->TotalsPane()->GetText(), c.pane) << c.name;
        EXPECT_EQ(m_frame->MessageText(), QStringLiteral("Ready")) << c.name;
        EXPECT_TRUE(m_frame->IsModified()) << c.name;
    }
}

TEST_F(ProjectSources, AddProjectFileSource) {
    Write(QStringLiteral("proj/src/a.cpp"));
    Write(QStringLiteral("proj/src/b.h"));
    // The SOURCE lines use backslash paths relative to the project file's directory.
    const QString dsp = Write(QStringLiteral("proj/p.dsp"),
                              "# Project file\r\nSOURCE=.\\src\\a.cpp\r\nSOURCE=.\\src\\b.h\r\n");
    // Turning on path display makes the file texts relative paths such as "/src/a.cpp" instead of
    // bare names.
    m_frame->OnCommand(ID_PRJ_SHOW_PATH);
    Add({dsp, QStringLiteral("CPP;H"), true, false});
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Source(0)->text(0), dsp);
    EXPECT_EQ(CTreeViewEx::ImageOf(Source(0)), ImageProjectFile);
    // The texts are sorted so that the check does not depend on the order of the children.
    QStringList texts = FileTexts(0);
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("/src/a.cpp"), QStringLiteral("/src/b.h")}));
    EXPECT_EQ(CTreeViewEx::ImageOf(File(0, QStringLiteral("b.h"))), ImageH);
}

// A cancelled dialog adds no source and leaves the modified flag off.
TEST_F(ProjectSources, CancelledDialogChangesNothing) {
    m_platform.AnswerDialog([](CDialog&) { return int(IDCANCEL); });
    m_frame->OnCommand(ID_ADD_FILES);
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_FALSE(m_frame->IsModified());
}

TEST_F(ProjectSources, RefreshKeepsUncheckedFilesWhateverTheCase) {
    Write(QStringLiteral("src/a.cpp"));
    Write(QStringLiteral("src/b.h"));
    Write(QStringLiteral("src/c.cpp"));
    Add({Dir(QStringLiteral("src")), QStringLiteral("CPP;H")});
    // Two files are unchecked, and so is the source's own box, to test that refresh keeps each of
    // these states.
    File(0, QStringLiteral("a.cpp"))->setCheckState(0, Qt::Unchecked);
    File(0, QStringLiteral("b.h"))->setCheckState(0, Qt::Unchecked);
    Source(0)->setCheckState(0, Qt::Unchecked);
    m_frame->SetModified(false);

    // Found again under another letter case, a file stays unchecked.
    ASSERT_TRUE(QFile::rename(m_dir.filePath(QStringLiteral("src/a.cpp")),
                              m_dir.filePath(QStringLiteral("src/A.CPP"))));
    // d.cpp is new since the add, so it must arrive checked.
    Write(QStringLiteral("src/d.cpp"));
    Select(Source(0));
    // Refresh acts on the selected source.
    m_frame->OnCommand(ID_REFRESH_FILES);

    // FileStates marks unchecked files with "-". A.CPP keeps its unchecked mark under the new case
    // and d.cpp arrives checked, so four files give "found 4".
    QStringList states = FileStates(0);
    states.sort();
    EXPECT_EQ(states, QStringList({QStringLiteral("-A.CPP"), QStringLiteral("-b.h"),
                                   QStringLiteral("c.cpp"), QStringLiteral("d.cpp")}));
    EXPECT_FALSE(CTreeViewEx::IsChecked(Source(0))) << "the source keeps its own box";
    EXPECT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(m_frame->CurrentSource(), Source(0));
    EXPECT_EQ(m_frame->TotalsPane()->GetText(),
              QStringLiteral("found 4 files meeting extensions.\n"));
    EXPECT_FALSE(m_frame->IsModified()) << "Refresh files does not modify";
}

// When the directory is gone, refresh fails with a message. The old file items stay with their
// check states, and no source remains current.
TEST_F(ProjectSources, RefreshOfDeletedDirectoryKeepsOldFiles) {
    Write(QStringLiteral("src/a.cpp"));
    Write(QStringLiteral("src/b.cpp"));
    Add({Dir(QStringLiteral("src")), QStringLiteral("CPP")});
    File(0, QStringLiteral("b.cpp"))->setCheckState(0, Qt::Unchecked);
    QDir(m_dir.filePath(QStringLiteral("src"))).removeRecursively();

    // The queued OK answers the search failure message.
    m_platform.AnswerMessage(IDOK);
    Select(Source(0));
    m_frame->OnCommand(ID_REFRESH_FILES);
    EXPECT_EQ(Messages().last(), QStringLiteral("File search filed!"));
    QStringList states = FileStates(0);
    states.sort();
    EXPECT_EQ(states, QStringList({QStringLiteral("-b.cpp"), QStringLiteral("a.cpp")}));
    EXPECT_EQ(m_frame->CurrentSource(), nullptr);
}

TEST_F(ProjectSources, EditPropertiesChangesPathAndKind) {
    Write(QStringLiteral("src/a.cpp"));
    Write(QStringLiteral("other/x.cpp"));
    Write(QStringLiteral("other/y.h"));
    Add({Dir(QStringLiteral("src")), QStringLiteral("CPP")});
    m_frame->SetModified(false);
    Select(Source(0));

    // The dialog opens with the source's values, in edit mode.
    const QString other = m_dir.filePath(QStringLiteral("other/"));
    m_platform.AnswerDialog([&](CDialog& d) {
        auto& dlg = static_cast<CDlgAddFiles&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit search properties"));
        EXPECT_EQ(dlg.m_wndPath->text(), m_dir.filePath(QStringLiteral("src/")));
        EXPECT_EQ(dlg.m_wndExtensions->currentText(), QStringLiteral("CPP"));
        EXPECT_TRUE(dlg.m_wndFromDirectory->isChecked());
        EXPECT_TRUE(dlg.m_wndSubdirectories->isChecked());
        return FillSourceDialog(d, {other, QStringLiteral("cpp;h"), false});
    });
    m_frame->OnCommand(ID_EDIT_PROPERTIES);
    EXPECT_EQ(Source(0)->text(0), other);
    QStringList states = FileStates(0);
    states.sort();
    EXPECT_EQ(states, QStringList({QStringLiteral("x.cpp"), QStringLiteral("y.h")}));
    EXPECT_EQ(CTreeViewEx::SearchOf(Source(0))->subdirs, 0);
    EXPECT_FALSE(m_frame->IsModified()) << "Edit properties does not modify";

    // Without the final separator the source becomes a project file, whose
    // search fails and leaves the old files under the item.
    const QString typed = m_dir.filePath(QStringLiteral("other"));
    m_platform.AnswerDialog([&](CDialog& d) {
        return FillSourceDialog(d, {typed, QStringLiteral("CPP")});
    });
    // The queued OK answers the failure message of the project-file search.
    m_platform.AnswerMessage(IDOK);
    m_frame->OnCommand(ID_EDIT_PROPERTIES);
    EXPECT_EQ(Messages().last(), QStringLiteral("File search filed!"));
    EXPECT_EQ(Source(0)->text(0), typed);
    EXPECT_EQ(CTreeViewEx::ImageOf(Source(0)), ImageProjectFile);
    // The two children are x.cpp and y.h from the previous edit.
    EXPECT_EQ(Source(0)->childCount(), 2);

    // Editing it again opens with the project kind.
    m_platform.AnswerDialog([](CDialog& d) {
        auto& dlg = static_cast<CDlgAddFiles&>(d);
        EXPECT_TRUE(dlg.m_wndFromProject->isChecked());
        EXPECT_FALSE(dlg.m_wndSubdirectories->isEnabled());
        EXPECT_FALSE(dlg.m_wndBrowseDirectory->isEnabled());
        EXPECT_TRUE(dlg.m_wndBrowseProject->isEnabled());
        return int(IDCANCEL);
    });
    // Cancel leaves the typed path as the source text.
    m_frame->OnCommand(ID_EDIT_PROPERTIES);
    EXPECT_EQ(Source(0)->text(0), typed);
}

// With no selection or a file item selected, each of the three commands does nothing, from either
// starting value of the modified flag. The tree and the totals pane stay as they were.
TEST_F(ProjectSources, SourceCommandsNeedASelectedSource) {
    Write(QStringLiteral("src/a.cpp"));
    Add({Dir(QStringLiteral("src")), QStringLiteral("CPP")});
    const QString pane = m_frame->TotalsPane()->GetText();
    for (QTreeWidgetItem* selected :
         {static_cast<QTreeWidgetItem*>(nullptr), Source(0)->child(0)}) {
        Select(selected);
        for (bool modified : {false, true}) {
            m_frame->SetModified(modified);
            for (int id : {ID_EDIT_PROPERTIES, ID_TB_REFRESH_FILES, ID_REMOVE_FILES}) {
                m_frame->OnCommand(id);
                EXPECT_EQ(m_frame->IsModified(), modified) << id;
            }
        }
    }
    EXPECT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Source(0)->childCount(), 1);
    EXPECT_EQ(m_frame->TotalsPane()->GetText(), pane);
}

// Removing the first of two sources leaves b/ as the only top-level item and marks the project
// modified.
TEST_F(ProjectSources, RemoveFilesDeletesTheSourceAndModifies) {
    Write(QStringLiteral("a/x.cpp"));
    Write(QStringLiteral("b/y.cpp"));
    Add({Dir(QStringLiteral("a")), QStringLiteral("CPP")});
    Add({Dir(QStringLiteral("b")), QStringLiteral("CPP")});
    m_frame->SetModified(false);
    Select(Source(0));
    m_frame->OnCommand(ID_TB_REMOVE_FILES);
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Source(0)->text(0), m_dir.filePath(QStringLiteral("b/")));
    EXPECT_TRUE(m_frame->IsModified());
}

// The totals pane is switched to list display before any search, and the check shows it is still a
// list after a failed add and after a successful one.
TEST_F(ProjectSources, ResultsAsListIsShownAgainAfterEverySearch) {
    Write(QStringLiteral("src/a.cpp"));
    m_frame->OnCommand(ID_RESULTS_AS_LIST);
    ASSERT_TRUE(m_frame->TotalsPane()->m_bAsList);
    // The directory "gone" does not exist, so this add fails.
    Add({m_dir.filePath(QStringLiteral("gone")), QStringLiteral("C")}, 1);
    EXPECT_TRUE(m_frame->TotalsPane()->m_bAsList) << "after a failure";
    Add({Dir(QStringLiteral("src")), QStringLiteral("CPP")});
    EXPECT_TRUE(m_frame->TotalsPane()->m_bAsList) << "after a success";
    // The text under the list is the search's.
    EXPECT_EQ(m_frame->TotalsPane()->GetText(),
              QStringLiteral("found 1 files meeting extensions.\n"));
}
