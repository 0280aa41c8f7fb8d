// Launching a plug-in (its input file, the pane it clears, the program started) and finding
// the plug-ins for the Plugins menu and the parameter dialog.

#include "automation/PluginHost.h"
#include "automation/PluginRequest.h"
#include "automation/PluginTestSupport.h"
#include "dialogs/frmPlugin.h"
#include "platform/RichTextBox.h"
#include "settings/Globals.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// ---- Launching ----

TEST_F(PluginHostTest, LaunchWritesTheInputFileAndStartsTheProgram)
{
    const QString verse = addPlugin(QStringLiteral("verse"));
    frmClient& w = loadClient();
    G.LocalPortInUse = 3209;

    w.Launch_Plugin(QStringLiteral("verse john 3:16"));
    // Compared byte by byte: the plug-in's name is gone from the data, and lines end in "\r\n".
    EXPECT_EQ(scratchBytes(QStringLiteral("verse.txt")).toStdString(), "Port=3209\r\nData=john 3:16\r\n");
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, verse);
    EXPECT_EQ(desktop.started[0].workingFolder, scratch());

    // The name in any case finds the program; the file is named after the program found.
    w.Launch_Plugin(QStringLiteral("VERSE TAB=2 john 3:16"));
    // "TAB=2" is recognised in any case, taken out of the data and written as a line of its own
    // after it.
    EXPECT_EQ(scratchBytes(QStringLiteral("verse.txt")).toStdString(),
              "Port=3209\r\nData=john 3:16\r\nTab=2\r\n");
    EXPECT_FALSE(QFile::exists(scratchFile(QStringLiteral("VERSE.txt"))));
    ASSERT_EQ(desktop.started.size(), 2u);
    EXPECT_EQ(desktop.started[1].program, verse);
}

TEST_F(PluginHostTest, ClearEmptiesThePaneOfTheTab)
{
    addPlugin(QStringLiteral("verse"));
    frmClient& w = loadClient();
    // pane is the one that must end up empty, or -1 for none. Without a tab, or with one out of
    // range such as 9, pane 1 is cleared; tab 0 is a valid choice. Naming a tab without "clear=y"
    // clears nothing.
    const struct
    {
        const char* request;
        int pane;
    } cases[] = {{"verse clear=y x", 1},
                 {"verse tab=2 clear=y x", 2},
                 {"verse clear=y tab=9 x", 1},
                 {"verse tab=0 clear=y x", 0},
                 {"verse tab=5 x", -1}};
    for (const auto& c : cases) {
        // Refills the panes for each case, since the case before may have emptied one.
        for (int i = 0; i <= 6; ++i)
            w.txtMessages[i]->setText(QStringLiteral("line %1").arg(i));
        w.Launch_Plugin(QString::fromLatin1(c.request));
        // Checks both directions: the expected pane is empty and the other six keep their text. As
        // -1 matches no index, the last case demands that all seven do.
        for (int i = 0; i <= 6; ++i)
            EXPECT_EQ(w.txtMessages[i]->Text().isEmpty(), i == c.pane) << c.request << " pane " << i;
    }
    EXPECT_EQ(desktop.started.size(), std::size(cases));
}

TEST_F(PluginHostTest, OnlyPluginsOfTheProgramFolderStart)
{
    addPlugin(QStringLiteral("verse"));
    // Programs that fail to qualify, among them one without a version and one whose version has 98
    // in the middle where the accepted ones have 99.
    addProgram(QStringLiteral("plain"), tinyProgram(std::nullopt));
    addProgram(QStringLiteral("older"), tinyProgram(VersionNumber{2, 98, 1}));
    addProgram(QStringLiteral("script"), "#!/bin/sh\necho hi\n");
    addProgram(QStringLiteral("idle"), tinyProgram(VersionNumber{1, 99, 1}), false);
    QDir(scratch()).mkdir(QStringLiteral("sub"));
    // A proper plug-in, but in a subfolder: the folder's own entries alone count, and a name with
    // a path in it is refused.
    addProgram(QStringLiteral("sub/inner"), tinyProgram(VersionNumber{1, 99, 1}));
    // The link leads to a real plug-in and is refused all the same.
    QFile::link(scratchFile(QStringLiteral("verse")), scratchFile(QStringLiteral("linked")));
    frmClient& w = loadClient();

    const char* refused[] = {"nosuch a b",  "plain x",    "older x",   "script x", "idle x",
                             "sub/inner x", "../verse x", "./verse x", "linked x", ". x",
                             ".. x",        "",           " verse x"};
    for (const char* request : refused) {
        // Emptied each time, so that the message found below belongs to this request and not to an
        // earlier one.
        w.txtMessages[1]->setText(QString());
        w.Launch_Plugin(QString::fromLatin1(request));
        // The parser settles what the name is in requests such as "" or " verse x"; the message
        // shows that name in upper case.
        const QString name = PluginRequest::parse(QString::fromLatin1(request), 6).name;
        EXPECT_TRUE(w.txtMessages[1]->Text().contains(QStringLiteral("Plugin '") +
                                                      Upper_Keeping_Length(name) +
                                                      QStringLiteral("' was not found in ") + scratch()))
            << request << ": " << w.txtMessages[1]->Text().toStdString();
    }
    // A refused request leaves no trace: no program started and, as checked next, no input file
    // written. The plug-in therefore has to be found before the file is touched.
    EXPECT_TRUE(desktop.started.empty());
    const QStringList written = QDir(scratch()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}

TEST_F(PluginHostTest, AFailedWriteStillStartsTheProgram)
{
    addPlugin(QStringLiteral("verse"));
    // A folder in the input file's place: it cannot be written, and stays as it was.
    ASSERT_TRUE(QDir(scratch()).mkdir(QStringLiteral("verse.txt")));
    frmClient& w = loadClient();
    w.Launch_Plugin(QStringLiteral("verse john 3:16"));
    EXPECT_TRUE(QFileInfo(scratchFile(QStringLiteral("verse.txt"))).isDir());
    // A failed write does not stop the launch; the program starts without a new input file.
    EXPECT_EQ(desktop.started.size(), 1u);
    // Lists files and not folders, so the folder named verse.txt does not count. A half-written
    // file left beside it under a name beginning the same way would.
    const QStringList left = QDir(scratch()).entryList(QDir::Files);
    for (const QString& f : left)
        EXPECT_FALSE(f.startsWith(QLatin1String("verse.txt"))) << f.toStdString();
}

TEST_F(PluginHostTest, AProgramThatCannotStartIsReported)
{
    addPlugin(QStringLiteral("verse"));
    frmClient& w = loadClient();
    // Makes the test desktop report that the start failed, although the plug-in itself is found.
    desktop.startResult = false;
    w.Launch_Plugin(QStringLiteral("verse x"));
    // The error goes to the pane of the selected tab, where the user is looking.
    EXPECT_TRUE(
        w.txtMessages[w.selectedTab()]->Text().contains(QLatin1String("Error occurred launching plugin: ")));
}

// ---- Discovery and the Plugins menu ----

TEST_F(PluginHostTest, MenuListsThePluginsOfTheFolder)
{
    for (const char* name : {"verse", "stock", "weather"})
        copyProgramToScratch(QString::fromLatin1(name));
    addProgram(QStringLiteral("plain"), tinyProgram(std::nullopt));
    addProgram(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n");
    addProgram(QStringLiteral("older"), tinyProgram(VersionNumber{2, 98, 0}));
    addProgram(QStringLiteral("NEWER"), tinyProgram(VersionNumber{3, 99, 7}));
    // Cut to its first 100 bytes, the program no longer yields a version and has to be passed over
    // without disturbing the rest.
    addProgram(QStringLiteral("broken"), tinyProgram(VersionNumber{1, 99, 1}).left(100));
    frmClient& w = loadClient();

    // Four of the eight programs qualify. They are sorted by name and shown with a capital first
    // letter and the rest in small letters, so "NEWER" becomes "Newer".
    EXPECT_EQ(menuEntries(w), (QStringList{"Newer", "Stock", "Verse", "Weather"}));
    EXPECT_TRUE(w.mnuPluginDashes->isVisible());
    EXPECT_EQ(w.mnuPlugin[3]->objectName(), QStringLiteral("mnuPlugin3"));
    // Entries count from 0, and the place after the last one is null.
    EXPECT_EQ(w.mnuPlugin[4], nullptr);

    // A rescan drops what is gone; with nothing left, the placeholder is back, greyed.
    QFile::remove(scratchFile(QStringLiteral("stock")));
    w.mnuPluginRescan->trigger();
    EXPECT_EQ(menuEntries(w), (QStringList{"Newer", "Verse", "Weather"}));
    // With three plug-ins left, the fourth entry has been removed and its pointer reset, not just
    // hidden.
    EXPECT_EQ(w.mnuPlugin[3], nullptr);
    for (const char* name : {"verse", "weather", "NEWER"})
        QFile::remove(scratchFile(QString::fromLatin1(name)));
    w.mnuPluginRescan->trigger();
    EXPECT_EQ(menuEntries(w), QStringList{"-(plugin)"});
    EXPECT_TRUE(w.mnuPluginDashes->isVisible());
}

TEST_F(PluginHostTest, TwentyTwoPluginsListTwentyOneAndSaySo)
{
    // Pads the numbers to two digits, "p01" to "p22", so that sorting by name gives the same order
    // as counting.
    for (int i = 1; i <= 22; ++i)
        addPlugin(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')));
    // Has to be announced before the client is loaded, because the folder is scanned during
    // loading and the box comes up then.
    script()
        .expectMsgBox(QStringLiteral("9  ztchat  Subscript out of range"))
        .title(QStringLiteral("Zolvane Trevik Chat Client"));
    frmClient& w = loadClient();
    const QStringList entries = menuEntries(w);
    // Stops the test here on a wrong count, since first() and last() must not be called on an
    // empty list. The 22nd plug-in is dropped and the 21 before it stay usable.
    ASSERT_EQ(entries.size(), 21);
    EXPECT_EQ(entries.first(), QStringLiteral("P01"));
    EXPECT_EQ(entries.last(), QStringLiteral("P21"));
    ASSERT_EQ(script().records(PromptKind::MsgBox).size(), 1u);
    EXPECT_EQ(script().records(PromptKind::MsgBox)[0].style, 0);
}

// ---- The parameter dialog ----

TEST_F(PluginHostTest, ParameterDialogLaunchesTheChosenPlugin)
{
    addPlugin(QStringLiteral("verse"));
    addPlugin(QStringLiteral("stock"));
    frmClient& w = loadClient();
    G.LastPluginText = QStringLiteral("msft");
    // The menu is sorted, so index 0 is Stock and index 1 is Verse, whatever the order in which
    // they were added.
    ASSERT_EQ(menuEntries(w), (QStringList{"Stock", "Verse"}));

    w.mnuPlugin[1]->trigger();
    frmPlugin* dialog = Forms::find<frmPlugin>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Launch Plugin"));
    EXPECT_EQ(dialog->fraPlugin->title(), QStringLiteral("Enter parameters for Verse plugin"));
    EXPECT_EQ(dialog->txtPluginParms->text(), QStringLiteral("msft"));

    // Choosing another entry while it is open only brings it up: the caption stays, the plug-in changes.
    w.mnuPlugin[0]->trigger();
    EXPECT_EQ(Forms::find<frmPlugin>(), dialog);
    EXPECT_EQ(dialog->fraPlugin->title(), QStringLiteral("Enter parameters for Verse plugin"));
    // The launch goes by this global and not by the caption, which is why stock is the program
    // started below.
    EXPECT_EQ(G.SelectedPlugin, QStringLiteral("Stock"));

    // Removes the offered "msft" first; the keys typed next are then the whole text.
    dialog->txtPluginParms->clear();
    QTest::keyClicks(dialog->txtPluginParms, QStringLiteral("  john 3:16  "));
    // Return in the text field launches just as the Launch button does, and the blanks around the
    // text are dropped before it is kept and written.
    QTest::keyClick(dialog->txtPluginParms, Qt::Key_Return);
    EXPECT_EQ(G.LastPluginText, QStringLiteral("john 3:16"));
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, scratchFile(QStringLiteral("stock")));
    EXPECT_EQ(scratchBytes(QStringLiteral("stock.txt")).toStdString(), portLine() + "Data=john 3:16\r\n");
    // The closed dialog disappears once events have been processed, so the search below comes
    // after this.
    Pump::events();
    EXPECT_EQ(Forms::find<frmPlugin>(), nullptr);

    // The next opening, for another plug-in, offers the trimmed text; Cancel keeps it.
    w.mnuPlugin[1]->trigger();
    dialog = Forms::find<frmPlugin>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtPluginParms->text(), QStringLiteral("john 3:16"));
    dialog->txtPluginParms->setText(QStringLiteral("other"));
    QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    // Cancel discards the typed "other" and starts nothing: the count of started programs stays at
    // 1.
    EXPECT_EQ(G.LastPluginText, QStringLiteral("john 3:16"));
    EXPECT_EQ(desktop.started.size(), 1u);

    // An empty text launches with an empty "Data=" line and leaves the text empty.
    Pump::events();
    // Chooses Verse, so this launch writes verse.txt, whereas the first one wrote stock.txt.
    w.mnuPlugin[1]->trigger();
    dialog = Forms::find<frmPlugin>();
    ASSERT_NE(dialog, nullptr);
    dialog->txtPluginParms->clear();
    QTest::mouseClick(dialog->cmdLaunch, Qt::LeftButton);
    // An empty entry replaces the remembered "john 3:16"; it is not treated as a wish to keep the
    // old text.
    EXPECT_TRUE(G.LastPluginText.isEmpty());
    EXPECT_EQ(scratchBytes(QStringLiteral("verse.txt")).toStdString(), portLine() + "Data=\r\n");
}

} // namespace
