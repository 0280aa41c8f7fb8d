/*
 * Asks for a plug-in's parameters and launches it through the main window. Form_Load takes the
 * caption and the starting text from the shared G, and cmdLaunch_Click writes the text back there
 * before it calls Launch_Plugin, so the next load offers it again. Two overrides handle the
 * keyboard: the event filter selects the text on focus, and keyPressEvent turns Enter into a
 * button press.
 */
#include "dialogs/frmPlugin.h"
#include "dialogs/DialogKit.h"

#include "automation/PluginRequest.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

using DialogKit::px;
using DialogKit::py;
// A function pointer carries no default arguments, so calls through this name must pass all of
// them.
const auto placeTwips = &DialogKit::place;

} // namespace

QIcon frmPlugin::formIcon()
{
    // A plug with two prongs.
    QPixmap pm(32, 32);
    // A new QPixmap starts with undefined pixels, so it must be cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 128, 192));
    p.drawRoundedRect(6, 12, 20, 14, 3, 3);
    p.setBrush(QColor(192, 192, 192));
    // The prongs end at y = 4 + 8 = 12, where the body begins, and each sits 4 pixels in from its
    // side: 10 - 6 and 26 - 22.
    p.drawRect(10, 4, 4, 8);
    p.drawRect(18, 4, 4, 8);
    p.setPen(QPen(Qt::black, 3));
    // The cord leaves the middle of the body's lower edge: x = 6 + 20 / 2 = 16, y = 12 + 14 = 26.
    p.drawLine(16, 26, 16, 31);
    return QIcon(pm);
}

frmPlugin::frmPlugin()
{
    setObjectName(QStringLiteral("frmPlugin"));
    setWindowTitle(QStringLiteral("Launch Plugin"));
    setWindowIcon(formIcon());
    // A fixed border with no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(px(6450), py(1920));

    fraPlugin = new QGroupBox(this);
    placeTwips(fraPlugin, 90, 0, 6225, 1095);
    txtPluginParms = new QLineEdit(fraPlugin);
    placeTwips(txtPluginParms, 150, 300, 5925, 315);
    txtPluginParms->installEventFilter(this);

    cmdLaunch = new QPushButton(QStringLiteral("&Launch"), this);
    placeTwips(cmdLaunch, 3750, 1170, 1245, 525);
    cmdLaunch->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    placeTwips(cmdCancel, 5070, 1170, 1245, 525);

    connect(cmdLaunch, &QPushButton::clicked, this, [this] { cmdLaunch_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmPlugin::Form_Load()
{
    DialogKit::centreOnMainWindow(this);
    fraPlugin->setTitle(QStringLiteral("Enter parameters for ") + G.SelectedPlugin +
                        QStringLiteral(" plugin"));
    txtPluginParms->setText(G.LastPluginText);
}

void frmPlugin::cmdLaunch_Click()
{
    // Stored first because the launch line below is built from it. Plug-in "foo" with text "bar"
    // gives "foo bar"; empty text gives "foo" and a trailing space. Cancel leaves the stored text
    // as it was.
    G.LastPluginText = Trim_Blanks(txtPluginParms->text());
    // The plug-in chosen last in the menu, even when the caption still names an earlier one.
    if (frmClient* main = Forms::find<frmClient>())
        main->Launch_Plugin(G.SelectedPlugin + u' ' + G.LastPluginText);
    Forms::unloadForm(this);
}

void frmPlugin::cmdCancel_Click()
{
    Forms::unloadForm(this);
}

bool frmPlugin::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtPluginParms && e->type() == QEvent::FocusIn) Select_All_Text(txtPluginParms);
    // The focus event is still passed on, so the field gets its normal focus handling as well.
    return Form::eventFilter(watched, e);
}

void frmPlugin::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the focused button, else the default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // A line edit lets Enter through to its parent, so Enter in the text field arrives here
        // and launches, while with the focus on Cancel it cancels.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            cmdLaunch->click();
        // Returning here keeps the base class from acting on the same key press again.
        return;
    }
    Form::keyPressEvent(e);
}
