// The preview window: its place and size through a save, collecting lines while
// hidden, its menu, and the main window's two items that show it and put it on top.

#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "settings/SmallHelpers.h"
#include "window/MainWindowTestSupport.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The tests write an ini file, load the main window from it, then look at the preview form, the
// globals in G or the ini file as saved again.
class PreviewTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        // The right press test leaves the menu open, so it is closed here, before the base class
        // takes the rest down. A test may end with no preview form loaded, hence the check for
        // null.
        if (frmOnTop* p = Forms::find<frmOnTop>()) p->popPreviewWindow->hide();
        MainWindowTest::TearDown();
    }

    // Takes the list by value, so it can add its own line to it. The file has to be written before
    // load(), or the values would come too late for the window being built.
    frmClient& loadWith(QStringList ini)
    {
        ini << QStringLiteral("Autosave=False");
        writeIni(ini);
        return load();
    }

    // The values stand in the order top, left, height, width, as the expected lists do. They are
    // compared as raw text, with the blank that precedes each number.
    QStringList placeKeys() const
    {
        return {iniValue(QStringLiteral("OnTopWindowTop")), iniValue(QStringLiteral("onTopWindowLeft")),
                iniValue(QStringLiteral("onTopWindowHeight")), iniValue(QStringLiteral("onTopWindowWidth"))};
    }
};

} // namespace

TEST_F(PreviewTest, PlaceAndSizeKeepThroughASaveAndFollowTheWindowWhenItMoves)
{
    // Odd twips that no pixel gives back exactly: they must come back as written.
    loadWith({QStringLiteral("ShowPreviewWindow=True"), QStringLiteral("OnTopWindowTop=307"),
              QStringLiteral("onTopWindowLeft=611"), QStringLiteral("onTopWindowHeight=1501"),
              QStringLiteral("onTopWindowWidth=6007")});
    // find() gives a form that exists already, while get() would create one: a null here means
    // that ShowPreviewWindow=True did not bring the window up during the load.
    frmOnTop* preview = Forms::find<frmOnTop>();
    ASSERT_NE(preview, nullptr);
    // QPoint takes the left value first, the reverse of the order in placeKeys(). At 15 twips to a
    // pixel, 307 falls between pixels 20 and 21, so a save computed from the window would write
    // 300 or 315.
    EXPECT_EQ(preview->pos(), QPoint(Screen::toPixelsX(611), Screen::toPixelsY(307)));
    EXPECT_EQ(preview->size(), QSize(Screen::toPixelsX(6007), Screen::toPixelsY(1501)));
    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(placeKeys(), (QStringList{QStringLiteral(" 307"), QStringLiteral(" 611"),
                                        QStringLiteral(" 1501"), QStringLiteral(" 6007")}));

    // After a move the save has to follow the window. These numbers are multiples of 15, so at 15
    // twips to a pixel (900 is 60 pixels) they survive the way there and back.
    preview->move(Screen::toPixelsX(900), Screen::toPixelsY(450));
    preview->resize(Screen::toPixelsX(4500), Screen::toPixelsY(2010));
    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(placeKeys(), (QStringList{QStringLiteral(" 450"), QStringLiteral(" 900"),
                                        QStringLiteral(" 2010"), QStringLiteral(" 4500")}));

    // The next run puts it back where it was left.
    Forms::destroyAllForTest();
    // With the forms destroyed and the globals reset, the place can come from the saved file
    // alone. Plain load() is used because loadWith() would write a new file over it.
    Reset_Globals();
    load();
    preview = Forms::find<frmOnTop>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pos(), QPoint(Screen::toPixelsX(900), Screen::toPixelsY(450)));
    EXPECT_EQ(preview->size(), QSize(Screen::toPixelsX(4500), Screen::toPixelsY(2010)));
}

// Nothing is saved to the file here, so the globals are checked: the unload puts the new width and
// height there, while the left stays 611 although the window has moved to 1500.
TEST_F(PreviewTest, TheUnloadKeepsOnlyTheSize)
{
    loadWith({QStringLiteral("ShowPreviewWindow=True"), QStringLiteral("onTopWindowLeft=611")});
    frmOnTop* preview = Forms::find<frmOnTop>();
    ASSERT_NE(preview, nullptr);
    preview->move(Screen::toPixelsX(1500), Screen::toPixelsY(1500));
    preview->resize(Screen::toPixelsX(3000), Screen::toPixelsY(900));
    Forms::unload<frmOnTop>();
    EXPECT_EQ(G.OnTopWindowWidth, 3000);
    EXPECT_EQ(G.OnTopWindowHeight, 900);
    EXPECT_EQ(G.OnTopWindowLeft, 611);
}

TEST_F(PreviewTest, ThePaneFillsTheWindowAndTakesTheSelectedTabsBackground)
{
    // 16711680 is 0xFF0000, so the high byte, blue, is 255 and the other two are 0. The words
    // after the number must not spoil its reading.
    loadWith({QStringLiteral("chatBackColor(1)=16711680 trailing words")});
    frmOnTop& preview = Forms::get<frmOnTop>();
    EXPECT_EQ(preview.txtChat->BackColor(), QColor(0, 0, 255)); // red in the low byte
    EXPECT_EQ(preview.txtChat->geometry(), QRect(QPoint(0, 0), preview.size()));
    preview.show();
    for (const QSize s : {QSize(300, 60), QSize(520, 140)}) {
        // The sizes differ in both directions, so a pane that kept its first geometry would fail.
        // The events are pumped to let the resize arrive before the check.
        preview.resize(s);
        Pump::events();
        EXPECT_EQ(preview.txtChat->geometry(), QRect(QPoint(0, 0), preview.size()));
    }
    // 65280 is 0x00FF00, pure green. The colour is held as text and reaches the pane through
    // followTab().
    G.ChatBackColor[3] = QStringLiteral("65280");
    preview.followTab(3);
    EXPECT_EQ(preview.txtChat->BackColor(), QColor(0, 255, 0));
}

TEST_F(PreviewTest, LinesCollectWhileHiddenAndAreAllThereWhenItIsShown)
{
    frmClient& w = loadWith({});
    ASSERT_FALSE(Forms::isLoaded<frmOnTop>());
    // get() creates the form without showing it. The tags in the line must come out as typed, not
    // be taken as markup.
    Forms::get<frmOnTop>().appendLine(QStringLiteral("Bo>hi <b>there</b>"), QColor(255, 0, 0), false);
    frmOnTop& preview = *Forms::find<frmOnTop>();
    EXPECT_FALSE(preview.isVisible());
    preview.appendLine(QStringLiteral("Al>psst"), QColor(0, 0, 255), true);
    // A notice writer that ends its line leaves no empty line behind.
    preview.txtChat->appendText(QStringLiteral("notice") + kCrLf);
    // appendLine() puts the line break before its own text, and here the notice has already ended
    // its line, so no second break is added. appendText() adds none, which is why "notice" follows
    // "psst" directly.
    preview.appendLine(QStringLiteral("Bo>again"), Qt::black, false);

    RichTextBox* pane = preview.txtChat;
    EXPECT_EQ(pane->Text(), QStringLiteral("Bo>hi <b>there</b>") + kCrLf + QStringLiteral("Al>psst") +
                                QStringLiteral("notice") + kCrLf + QStringLiteral("Bo>again"));
    pane->setSelStart(0);
    pane->setSelLength(2);
    EXPECT_EQ(pane->SelColor(), QColor(255, 0, 0));
    EXPECT_FALSE(pane->SelBold());
    // The first line has 18 characters and CR LF counts as two, so the second line starts at 20.
    pane->setSelStart(20);
    pane->setSelLength(2);
    EXPECT_EQ(pane->SelText(), QStringLiteral("Al"));
    EXPECT_EQ(pane->SelColor(), QColor(0, 0, 255));
    EXPECT_TRUE(pane->SelBold());

    // A selection left in the middle must not catch the new line: the append goes to the end and
    // leaves the caret there with nothing selected.
    pane->setSelStart(1);
    pane->setSelLength(4);
    preview.appendLine(QStringLiteral("Cy>last"), QColor(0, 128, 0), true);
    EXPECT_EQ(pane->SelLength(), 0);
    EXPECT_EQ(pane->SelStart(), pane->textLength());
    EXPECT_EQ(pane->SelColor(), QColor(Qt::black));
    EXPECT_TRUE(pane->SelBold()); // only the colour goes back; the next line sets bold itself

    w.popShowPreview->setVisible(true);
    // The item shows the same form that collected the lines, puts it on top and is itself disabled
    // while the window is up.
    w.popShowPreview->trigger();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(WindowHelpers::isOnTop(&preview));
    EXPECT_FALSE(w.popShowPreview->isEnabled());
    EXPECT_TRUE(pane->Text().endsWith(QStringLiteral("Cy>last")));
}

TEST_F(PreviewTest, ClearEmptiesTheShownWindowHideKeepsTheTextAndGivesBackShowPreview)
{
    frmClient& w = loadWith({QStringLiteral("ShowPreviewWindow=True")});
    frmOnTop& preview = *Forms::find<frmOnTop>();
    preview.appendLine(QStringLiteral("one"), Qt::black, false);
    preview.popClearPreview->trigger();
    EXPECT_EQ(preview.txtChat->Text(), QString());
    EXPECT_TRUE(preview.isVisible());

    preview.appendLine(QStringLiteral("two"), Qt::black, false);
    // Checked first, so that the enabled item at the end proves that hiding gave it back.
    ASSERT_FALSE(w.popShowPreview->isEnabled());
    preview.popHidePreview->trigger();
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(Forms::isLoaded<frmOnTop>());
    EXPECT_EQ(preview.txtChat->Text(), QStringLiteral("two"));
    EXPECT_TRUE(w.popShowPreview->isEnabled());
}

TEST_F(PreviewTest, ARightPressInThePanePopsUpItsMenuALeftOneDoesNot)
{
    loadWith({QStringLiteral("ShowPreviewWindow=True")});
    frmOnTop& preview = *Forms::find<frmOnTop>();
    const QList<QAction*> items = preview.popPreviewWindow->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Clear Window"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Hide Window"));

    // The presses go to the viewport, the child widget that receives the mouse in a Qt scroll
    // area.
    QTest::mousePress(preview.txtChat->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(preview.txtChat->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(preview.popPreviewWindow->isVisible());
    // The menu opens on the press, without a release, and does not block: mousePress() returns
    // while it is still up.
    QTest::mousePress(preview.txtChat->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(preview.popPreviewWindow->isVisible());
}

TEST_F(PreviewTest, RestoreAlwaysOnTopPutsThePreviewBackOnTop)
{
    frmClient& w = loadWith({QStringLiteral("ShowPreviewWindow=True")});
    frmOnTop& preview = *Forms::find<frmOnTop>();
    // Taken off the top first, so that the menu item has something to restore.
    Set_Always_On_Top(&preview, false);
    ASSERT_FALSE(WindowHelpers::isOnTop(&preview));
    w.popRestore->trigger();
    EXPECT_TRUE(WindowHelpers::isOnTop(&preview));
    EXPECT_TRUE(preview.isVisible());

    // Already on top: it is raised above the other windows all the same.
    struct Raises : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Qt sends ZOrderChange to a widget when raise() is called on it. Returning false lets
            // the event go on to the window.
            if (e->type() == QEvent::ZOrderChange) ++count;
            return false;
        }
    } raises;
    preview.installEventFilter(&raises);
    w.popRestore->trigger();
    preview.removeEventFilter(&raises);
    EXPECT_TRUE(WindowHelpers::isOnTop(&preview));
    // At least one, since the number of raises for one trigger is not part of what is tested.
    EXPECT_GE(raises.count, 1);
}
