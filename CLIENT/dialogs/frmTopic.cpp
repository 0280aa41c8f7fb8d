/*
 * Lets the user edit the channel topic and sends it as a SETTOPIC request. Form_Load fills the box
 * from G.TopicData; cmdSet_Click takes the channel from the caption of the tab selected at the
 * time of the click, sends the request and closes the window. Cancel closes without sending.
 */
#include "dialogs/frmTopic.h"

#include "dialogs/DialogKit.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace DialogKit;

frmTopic::frmTopic()
{
    setObjectName(QStringLiteral("frmTopic"));
    setWindowTitle(QStringLiteral("Set Channel Topic"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 6375, 1515);

    Frame1 = new QGroupBox(QStringLiteral("Channel Topic"), this);
    place(Frame1, 120, 60, 6135, 795);
    txtTopic = new QLineEdit(Frame1);
    txtTopic->setObjectName(QStringLiteral("txtTopic"));
    txtTopic->setMaxLength(80);
    place(txtTopic, 120, 330, 5895, 285);
    cmdSet = new QPushButton(QStringLiteral("&Set Topic"), this);
    cmdSet->setObjectName(QStringLiteral("cmdSet"));
    place(cmdSet, 3540, 1005, 1275, 375);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 4980, 1005, 1275, 375);
    // No default button: Enter does not set the topic.
    cmdSet->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmTopic::Form_Load()
{
    // A topic of 100 characters shows its first 80, so pressing Set without an edit sends the
    // shortened text.
    txtTopic->setText(G.TopicData.left(txtTopic->maxLength()));
    txtTopic->selectAll();
    setFocusProxy(txtTopic);
    txtTopic->setFocus();
}

void frmTopic::cmdSet_Click()
{
    // The pointer turns null if the window is destroyed during the send, and the unload below is
    // then skipped.
    QPointer<frmTopic> self(this);
    if (frmClient* main = Forms::find<frmClient>()) {
        // Upper case letter by letter: the caption keeps its length.
        QString channel = main->tabCaption(main->selectedTab());
        for (QChar& c : channel)
            c = c.toUpper();
        // Caption "Public" and topic "Hello" go out as "PUBLIC|Hello"; an empty topic is sent too,
        // as "PUBLIC|".
        main->Send_UDP_Message(QStringLiteral("SETTOPIC"), G.NickName,
                               channel + QLatin1Char('|') + txtTopic->text());
    }
    if (self) Forms::unloadForm(self);
}

void frmTopic::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
