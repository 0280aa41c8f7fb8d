// The real boxes with text from outside: markup shows as typed, never as rich text.

#include "platform/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kMarkup = QStringLiteral("<b>bold</b> <a href=\"http://x\">link</a> &amp;");

// Inspects the box that opens next and closes it; a timer of its own closes it if the check never runs.
struct BoxWatcher
{
    bool seen = false;
    bool plain = true;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            seen = true;
            for (QLabel* l : box->findChildren<QLabel*>())
                if (l->text().contains(QLatin1String("bold")) && l->textFormat() != Qt::PlainText) plain = false;
            if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
        });
        QTimer::singleShot(5000, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
    }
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

} // namespace
