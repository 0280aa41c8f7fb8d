#pragma once
// The messaging windows against a scripted server peer: opening them from the server's
// answers, ticking rows and typing as the user does.

#include "connection/DatagramFrame.h"
#include "dialogs/frmBroadChannel.h"
#include "dialogs/frmBroadcast.h"
#include "dialogs/frmStickyMessage.h"
#include "support/PeerUser.h"
#include "window/PeerConnectedWindow.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

inline QByteArray cellOf(const char* name)
{
    return DatagramFrame::nameCell(QByteArray(name));
}

// A row ticked or unticked with the keyboard, as the user does it.
inline void toggleRow(QListWidget* list, int row)
{
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

inline int rowOf(QListWidget* list, const char* name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == QString::fromLatin1(cellOf(name))) return i;
    return -1;
}

class MessagingWindowTest : public PeerConnectedWindowTest
{
protected:
    // The server answers with "USERLIST" (or "CHANNELLIST") and the window opens.
    frmBroadcast& openUsers(const QByteArray& cells)
    {
        peer.sendFrame("SERVER", "USERLIST", cells);
        frmBroadcast* before = Forms::find<frmBroadcast>();
        EXPECT_TRUE(Pump::waitFor([&] {
            frmBroadcast* now = Forms::find<frmBroadcast>();
            return now && now != before;
        }));
        return *Forms::find<frmBroadcast>();
    }
    frmBroadChannel& openChannels(const QByteArray& cells)
    {
        peer.sendFrame("SERVER", "CHANNELLIST", cells);
        EXPECT_TRUE(Pump::waitFor([] { return Forms::find<frmBroadChannel>() != nullptr; }));
        return *Forms::find<frmBroadChannel>();
    }
    void tick(QListWidget* list, const char* name)
    {
        const int row = rowOf(list, name);
        ASSERT_GE(row, 0) << name;
        ASSERT_NE(list->item(row)->checkState(), Qt::Checked) << name;
        toggleRow(list, row);
        ASSERT_EQ(list->item(row)->checkState(), Qt::Checked) << name;
    }
    static void type(QPlainTextEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // What the window sent, by the window's nickname.
    ::testing::AssertionResult sent(const QByteArray& type, const QByteArray& data)
    {
        return peer.expectFrame(type, cellOf("me"), data);
    }
};
