// The real boxes with text from outside: markup shows as typed, never as rich text.

#include "platform/Blocking.h"
#include "platform/Prompts.h"
#include "support/BareWindowManager.h"
#include "support/DuringBox.h"
#include "support/Pump.h"
#include "support/WindowManager.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// The box open now: the innermost of the program's, else a dialog Qt runs modal itself.
QWidget* openBox()
{
    if (QWidget* box = Blocking::innermost()) return box;
    return QApplication::activeModalWidget();
}

const QString kMarkup = QStringLiteral("<b>bold</b> <a href=\"http://x\">link</a> &amp;");

// Inspects the box that opens next and closes it; a timer of its own closes it if the check never runs.
struct BoxWatcher
{
    bool seen = false;
    bool plain = true;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            QWidget* box = openBox();
            if (!box) return;
            seen = true;
            for (QLabel* l : box->findChildren<QLabel*>())
                if (l->text().contains(QLatin1String("bold")) && l->textFormat() != Qt::PlainText) plain = false;
            if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
        });
        // Bound to the watcher, so that it never closes a later test's box.
        QTimer::singleShot(5000, &lifetime, [] {
            if (auto* d = qobject_cast<QDialog*>(openBox())) d->reject();
        });
    }
    QObject lifetime;
};

TEST(RealPrompts, TextFromOutsideStaysPlainInBoxesAndTooltips)
{
    QtPrompts real;
    BoxWatcher box;
    box.arm();
    real.msgBox(kMarkup, Mb::OKOnly, QStringLiteral("t"));
    EXPECT_TRUE(box.seen);
    EXPECT_TRUE(box.plain);

    BoxWatcher input;
    input.arm();
    real.inputBox(kMarkup, QStringLiteral("t"), QString());
    EXPECT_TRUE(input.seen);
    EXPECT_TRUE(input.plain);
}

// Shown as the program's own box, not through Qt's modal loop: Escape and Enter still answer as the
// box's escape and default buttons say.
TEST(RealPrompts, EscapeAndEnterAnswerAsTheBoxsButtonsSay)
{
    struct Case
    {
        int style;
        Qt::Key key;
        int answer;
    };
    const Case cases[] = {
        {Mb::OKCancel, Qt::Key_Escape, Mb::Cancel},
        {Mb::OKCancel, Qt::Key_Return, Mb::OK},
        {Mb::YesNo | Mb::DefaultButton2, Qt::Key_Return, Mb::No},
        {Mb::YesNoCancel, Qt::Key_Escape, Mb::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + (c.key == Qt::Key_Escape ? " Escape" : " Enter"));
        QObject lifetime;
        bool pressed = false;
        QTimer::singleShot(0, &lifetime, [&] {
            QWidget* box = openBox();
            if (!box) return;
            pressed = true;
            QTest::keyClick(box, c.key);
        });
        QTimer::singleShot(5000, &lifetime, [] {
            if (auto* d = qobject_cast<QDialog*>(openBox())) d->reject();
        });
        EXPECT_EQ(QtPrompts().msgBox(QStringLiteral("Hi"), c.style, QStringLiteral("t")), c.answer);
        EXPECT_TRUE(pressed);
    }
}

// What a box opened on `owner` (made the active window) looks like once shown: its width and
// its frame after a later layout pass, as activation or any change of a child asks for.
struct ShownBox
{
    int width = 0;
    QRect frame;
};

// `open` shows the box and returns once it is closed.
ShownBox showBoxOn(QWidget& owner, const std::function<void()>& open)
{
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        QWidget* box = openBox();
        if (!box) return;
        QApplication::setActiveWindow(box);
        box->layout()->update();
        QCoreApplication::sendPostedEvents();
        shown.width = box->width();
        shown.frame = box->frameGeometry();
        if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
    });
    QTimer::singleShot(5000, &owner, [] {
        if (auto* d = qobject_cast<QDialog*>(openBox())) d->reject();
    });
    QApplication::setActiveWindow(&owner);
    open();
    return shown;
}

ShownBox showBoxOn(QWidget& owner, const QString& title)
{
    return showBoxOn(owner,
                     [&] { QtPrompts().msgBox(QStringLiteral("Hi"), Mb::OKOnly | Mb::Information, title); });
}

// The sender of a page stands only in the box's title: the title bar must show it whole. The
// bar holds the title, drawn bold by many window managers, and at least the minimise, maximise
// and close buttons, each about as wide as the bar is high. Offscreen there is no bar, so the
// box's own width must leave that room; a title too wide for the screen gets the screen's width.
TEST(RealPrompts, ABoxIsWideEnoughForItsWholeTitle)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int available = screen->availableGeometry().width();
    const QString wide = QStringLiteral("Page from ") + QString(400, QLatin1Char('W'));
    // The box's owner is the active window, framed already, as the main window is.
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    for (const QString& title : {QStringLiteral("Page from ") + QStringLiteral("Christopher_Lee1"), wide}) {
        SCOPED_TRACE(title.left(30).toStdString());
        const ShownBox box = showBoxOn(owner, title);

        QFont font = QApplication::font("QTitleBar");
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int bar =
            std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height());
        const int needed = metrics.horizontalAdvance(title) + 4 * bar;
        const int sides = owner.frameGeometry().width() - owner.width();
        EXPECT_GE(box.width, std::min(needed, available - sides));
        EXPECT_TRUE(screen->availableGeometry().contains(box.frame)) << box.frame.x() << "," << box.frame.y();
    }
}

// A box widened for its title grows on both sides: it stays centred on its owner, where Qt
// centres a box it sizes itself. The owner stands away from the screen's middle, so that a box
// centred on the screen instead is wrong too.
TEST(RealPrompts, ABoxWidenedForItsTitleStaysCentredOnItsOwner)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget owner;
    owner.resize(300, 200);
    owner.move(area.topLeft() + QPoint(area.width() / 3 - 150, area.height() / 3 - 100));
    owner.show();

    const ShownBox own = showBoxOn(owner, [&] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("Hi"), QMessageBox::Ok,
                        &owner);
        box.exec();
    });
    const ShownBox plain = showBoxOn(owner, QStringLiteral("t"));
    const ShownBox grown = showBoxOn(owner, QStringLiteral("Page from Christopher_Lee1"));
    ASSERT_GT(plain.width, own.width) << "the title did not widen the box";
    ASSERT_GT(grown.width, plain.width) << "the title did not widen the box";
    ASSERT_TRUE(area.contains(grown.frame)) << "a box held in by the screen's edge shows nothing here";
    // Qt centres its box on the owner's frame; where no window manager frames the owner, it
    // allows for a frame of its own guess and puts the box that much up and left.
    const QPoint centre = own.frame.center();
    if (owner.frameGeometry() != owner.geometry()) {
        EXPECT_NEAR(centre.x(), owner.frameGeometry().center().x(), 1);
        EXPECT_NEAR(centre.y(), owner.frameGeometry().center().y(), 1);
    }
    for (const ShownBox& box : {plain, grown}) {
        SCOPED_TRACE(box.width);
        // Halving an odd width may round either way.
        EXPECT_NEAR(box.frame.center().x(), centre.x(), 1) << "the box's frame is at " << box.frame.x();
        EXPECT_NEAR(box.frame.center().y(), centre.y(), 1) << "the box's frame is at " << box.frame.y();
    }
}

} // namespace

// A box shown while no window of the program is active has no owner, and the program places it
// itself by the frame the window manager says it put around it. Some say it again, otherwise, a
// moment later (fluxbox settles a box's decoration late): the box is placed by the new frame,
// unless something has moved it meanwhile. The test plays the window manager on a display of its
// own.
TEST(RealPromptsOnDisplayTest, AnOwnerlessBoxIsPlacedAgainWhenItsFrameChangesLate)
{
    const char* const onDisplay = "ZT_REAL_PROMPTS_ON_DISPLAY";
    if (!qEnvironmentVariableIsSet(onDisplay)) {
        runThisTestOnABareDisplay(onDisplay);
        return;
    }
    BareWindowManager wm(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(wm.ok()) << "no connection to the display";
    QtPrompts real;
    Set_Prompts(&real);
    for (const bool movedMeanwhile : {false, true}) {
        SCOPED_TRACE(movedMeanwhile ? "moved meanwhile" : "where the program put it");
        duringBox(
            [&](QWidget* box) {
                ASSERT_EQ(box->parentWidget(), nullptr) << "the box has an owner";
                ASSERT_TRUE(Pump::waitFor([&] { return box->windowHandle()->isExposed(); }, 5000));
                const auto id = static_cast<xcb_window_t>(box->winId());
                wm.setFrameExtents(id, 1, 1, 19, 2);
                int top = 0;
                ASSERT_TRUE(Pump::waitFor(
                    [&] {
                        top = box->geometry().top();
                        const QRect area = box->screen()->availableGeometry();
                        return top - 19 == area.y() + (area.height() - box->height() - 21) / 2;
                    },
                    5000))
                    << "the box was not centred by its first frame: it stands at " << top;
                const QPoint moved = box->geometry().topLeft() + QPoint(30, 40);
                if (movedMeanwhile) box->setGeometry(QRect(moved, box->size()));
                Pump::events();
                wm.setFrameExtents(id, 1, 1, 20, 1);
                const QPoint wanted = movedMeanwhile ? moved : box->geometry().topLeft() + QPoint(0, 1);
                EXPECT_TRUE(Pump::waitFor([&] { return box->geometry().topLeft() == wanted; }, 2000))
                    << "the box stands at " << box->geometry().x() << ',' << box->geometry().y() << ", not "
                    << wanted.x() << ',' << wanted.y();
                Pump::waitFor([] { return false; }, 200);
                EXPECT_EQ(box->geometry().topLeft(), wanted) << "moved on";
            },
            [] { MsgBox(QStringLiteral("Are you there?"), Mb::OKOnly, QStringLiteral("Page")); });
    }
    Set_Prompts(nullptr);
}

