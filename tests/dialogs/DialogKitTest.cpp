// The default button's Enter against the controls a window gains after it was set up: its own
// controls press the button, an open pop-up menu or drop-down list keeps its own Enter, and a
// read-only box takes no line break.

#include "dialogs/DialogKit.h"
#include "support/ZtTest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

class DefaultButtonTest : public ZtTest
{
protected:
    void SetUp() override
    {
        ZtTest::SetUp();
        window = std::make_unique<QWidget>();
        button = new QPushButton(QStringLiteral("OK"), window.get());
        QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
        DialogKit::setDefaultButton(window.get(), button);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        ZtTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    int presses = 0;
};

TEST_F(DefaultButtonTest, EnterOnAControlMadeLaterPressesTheButton)
{
    auto* line = new QLineEdit(window.get());
    line->show();
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(presses, 1);
    QTest::keyClick(line, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(presses, 2);
    // A multi-line box takes Enter itself unless the window's rule reaches it.
    auto* box = new QPlainTextEdit(QStringLiteral("typed"), window.get());
    box->show();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("typed"));
}

TEST_F(DefaultButtonTest, EnterInAnOpenMenuRunsItsHighlightedItemOnly)
{
    auto* menu = new QMenu(window.get()); // made after the set-up, as a child of the window
    QAction* first = menu->addAction(QStringLiteral("First"));
    menu->addAction(QStringLiteral("Second"));
    int runs = 0;
    QObject::connect(first, &QAction::triggered, [&] { ++runs; });
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), first);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(presses, 0);
}

TEST_F(DefaultButtonTest, EnterInAnOpenDropDownPicksTheEntryAndClosesTheList)
{
    auto* combo = new QComboBox(window.get());
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    combo->show();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(combo->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), QStringLiteral("two"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(presses, 0);
    // Closed, the box is one of the window's controls again.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(presses, 1);
}

TEST_F(DefaultButtonTest, CtrlEnterBreaksTheLineOnlyInABoxThatTakesText)
{
    auto* readOnly = new QPlainTextEdit(QStringLiteral("as received"), window.get());
    readOnly->setReadOnly(true);
    auto* editable = new QPlainTextEdit(QStringLiteral("typed"), window.get());
    editable->moveCursor(QTextCursor::End);
    QTest::keyClick(readOnly, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(readOnly->toPlainText(), QStringLiteral("as received"));
    QTest::keyClick(editable, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(editable->toPlainText(), QStringLiteral("typed\n"));
    EXPECT_EQ(presses, 0);
}

} // namespace
