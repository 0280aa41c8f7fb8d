/*
 * Asks for a channel name and password and hands both back through the shared settings. Form_Load
 * takes the proposed name and the button caption from those settings, so the caller must set them
 * before the window opens. Create stores the two values, also under the selected tab's own
 * settings, and closes the window. Cancel and the close box empty the name instead, so an empty
 * name afterwards means that nothing is to be joined.
 */
#include "dialogs/frmCreateChannel.h"

#include "connection/LinkOwner.h"
#include "dialogs/DialogKit.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace DialogKit;

frmCreateChannel::frmCreateChannel()
{
    setObjectName(QStringLiteral("frmCreateChannel"));
    setWindowTitle(QStringLiteral("Create/Join Channel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 4455, 1995);

    Frame1 = new QGroupBox(QStringLiteral("Enter Channel Name (and Password, if applicable)"), this);
    place(Frame1, 120, 60, 4215, 1275);
    lblChannelName = plainLabel(Frame1, QStringLiteral("Channel Name: "));
    place(lblChannelName, 120, 345, 1335, 240);
    txtChannelName = new QLineEdit(Frame1);
    txtChannelName->setObjectName(QStringLiteral("txtChannelName"));
    txtChannelName->setMaxLength(15);
    place(txtChannelName, 1500, 300, 2535, 285);
    lblPassword = plainLabel(Frame1, QStringLiteral("Password:"));
    place(lblPassword, 120, 780, 1335, 240);
    txtPassword = new QLineEdit(Frame1);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(15);
    place(txtPassword, 1500, 735, 2535, 285);
    blankToUnderscore(txtChannelName);
    maskWithStars(txtPassword);

    cmdCreate = new QPushButton(this);
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    place(cmdCreate, 1620, 1485, 1275, 375);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 3060, 1485, 1275, 375);

    connect(txtChannelName, &QLineEdit::textChanged, this, [this] { txtChannelName_Change(); });
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { txtPassword_Change(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setDefaultButton(this, cmdCreate);
}

void frmCreateChannel::Form_Load()
{
    // The proposed name is cut to the box's limit: of a 20-character name the first 15 are kept.
    txtChannelName->setText(G.NewChannelName.left(txtChannelName->maxLength()));
    txtChannelName->setCursorPosition(int(txtChannelName->text().size()));
    // Set directly because setText sends no change signal when the text stays the same. With an
    // empty proposed name txtChannelName_Change would not run and the button would stay enabled.
    cmdCreate->setEnabled(!G.NewChannelName.isEmpty());
    cmdCreate->setText(G.CreateButtonCaption);
}

// The close box counts as Cancel: a closed prompt must not go on to join.
void frmCreateChannel::Form_QueryUnload(int&, int unloadMode)
{
    // Mode 0 is the close box. Unloads made by code must keep the name, or cmdCreate_Click would
    // lose the one it has just stored.
    if (unloadMode == 0) G.NewChannelName.clear();
}

void frmCreateChannel::txtChannelName_Change()
{
    cmdCreate->setEnabled(!txtChannelName->text().isEmpty());
}

void frmCreateChannel::txtPassword_Change()
{
    G.NewChannelPassword = txtPassword->text();
}

void frmCreateChannel::cmdCreate_Click()
{
    G.NewChannelName = txtChannelName->text();
    G.NewChannelPassword = txtPassword->text();
    frmClient* main = Forms::find<frmClient>();
    // Without a main window the tab counts as 1, for which nothing is remembered below.
    const int tab = main ? main->selectedTab() : 1;
    // Remembered for the tab, so that a reconnect joins it again.
    QString* const names[] = {nullptr,          nullptr,         &G.SecondaryChannel, &G.TertiaryChannel,
                              &G.FourthChannel, &G.FifthChannel, &G.SixthChannel};
    // Both tables are indexed by tab number: tab 2 gives SecondaryChannel and its password, tab 6
    // gives SixthChannel. The two must keep the same order.
    QString* const passwords[] = {
        nullptr,           nullptr,          &G.SecondaryChannelPw, &G.TertiaryChannelPw, &G.FourthChannelPw,
        &G.FifthChannelPw, &G.SixthChannelPw};
    // Entries 0 and 1 are null and there is none past 6, so this range check has to come before
    // the pointers are used. A new tab needs an entry in both tables and a wider range here.
    if (tab >= 2 && tab <= 6) {
        *names[tab] = G.NewChannelName;
        *passwords[tab] = G.NewChannelPassword;
    }
    if (main) main->Set_Mouse_Pointer(LinkOwner::BusyPointer);
    Forms::unloadForm(this);
}

void frmCreateChannel::cmdCancel_Click()
{
    // Clearing the name is what tells the caller of a cancel; the password is left as last typed.
    G.NewChannelName.clear();
    Forms::unloadForm(this);
}
