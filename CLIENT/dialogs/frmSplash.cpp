/*
 * Shows the program's start screen, which also serves as the about window when G.SplashAsAbout is
 * set. The constructor lays out the version label, the tick box and the button; Form_Load then
 * fills them from G, and paintEvent draws the picture behind them. The tick box writes its setting
 * straight to the settings file, and the button only unloads the window.
 */
#include "dialogs/frmSplash.h"

#include "platform/Screen.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "window/ImageList1.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor kLightRed(255, 128, 128);

using Screen::px;
using Screen::py;

} // namespace

frmSplash::frmSplash()
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Zolvane Trevik Chat Client"));
    // No border, no caption bar, no task-bar button.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(px(7485), py(4950));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // The text only holds the place until Form_Load puts in the real version.
    lblVersion = new QLabel(QStringLiteral("Version x.xx"), this);
    lblVersion->setTextFormat(Qt::PlainText);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont vf(QStringLiteral("MS Sans Serif"));
    vf.setStyleHint(QFont::SansSerif);
    vf.setPointSizeF(8.25);
    vf.setBold(true);
    lblVersion->setFont(vf);
    QPalette vp = lblVersion->palette();
    vp.setColor(QPalette::WindowText, QColor(0, 255, 0));
    lblVersion->setPalette(vp);
    lblVersion->setGeometry(px(4185), py(3060), px(3000), py(255));

    chkShowSplash = new QCheckBox(QStringLiteral("Show this screen every time the program starts"), this);
    QPalette cp = chkShowSplash->palette();
    cp.setColor(QPalette::WindowText, kLightRed);
    cp.setColor(QPalette::Window, Qt::black);
    chkShowSplash->setPalette(cp);
    chkShowSplash->setGeometry(px(240), py(4440), px(4800), py(285));

    cmdBegin = new QPushButton(QStringLiteral("&Begin"), this);
    QPalette bp = cmdBegin->palette();
    bp.setColor(QPalette::Button, kLightRed);
    bp.setColor(QPalette::ButtonText, Qt::black);
    cmdBegin->setPalette(bp);
    cmdBegin->setAutoFillBackground(true);
    cmdBegin->setDefault(true);
    cmdBegin->setGeometry(px(5970), py(4320), px(1215), py(435));

    // A tick set by code counts as a change too.
    connect(chkShowSplash, &QCheckBox::toggled, this, [this] { chkShowSplash_Click(); });
    connect(cmdBegin, &QPushButton::clicked, this, [this] { cmdBegin_Click(); });
}

// Fills in what depends on G, so G.ClientVersion and the splash settings have to be set before the
// window is loaded.
void frmSplash::Form_Load()
{
    // Centred on the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        // On a screen 1920 wide, a window of 500 starts at (1920 - 500) / 2 = 710. g.x() is added
        // because the primary screen need not begin at 0.
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    // ClientVersion "3.2" with revision 7 reads "Version 3.2.7".
    lblVersion->setText(QStringLiteral("Version ") + G.ClientVersion + QLatin1Char('.') +
                        QString::number(App_Revision));
    cmdBegin->setText(G.SplashAsAbout ? QStringLiteral("&Return") : QStringLiteral("&Begin"));
    // The box starts unticked, so only a set flag is a change. It runs chkShowSplash_Click, which
    // saves the same value again.
    if (G.SplashScreen) chkShowSplash->setChecked(true);
}

// Saves at once, so the choice holds however the window is closed.
void frmSplash::chkShowSplash_Click()
{
    G.SplashScreen = chkShowSplash->isChecked();
    Save_Settings();
}

void frmSplash::cmdBegin_Click()
{
    Forms::unloadForm(this);
}

void frmSplash::showEvent(QShowEvent* e)
{
    Form::showEvent(e);
    // Without a caption the window manager may not give it the keys: Enter is Begin. At the
    // program's start that is the window manager's to decide (the program may have been started in
    // the background).
    WindowHelpers::bringToFront(this);
    // The button needs the focus so that the keyboard works it without a click.
    cmdBegin->setFocus();
}

// Draws the ground first, then the icon and the name on it. The child controls paint themselves on
// top.
void frmSplash::paintEvent(QPaintEvent*)
{
    // The picture: the program's icon and name on a dark ground.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, QColor(10, 20, 60));
    ground.setColorAt(1, Qt::black);
    p.fillRect(rect(), ground);
    // Sizes follow from the height. At 330 pixels the icon is 82 high and starts at 41; the name's
    // band starts at 41 + 82 + 11 = 134 and is 47 high, enough for the 30-pixel font.
    const int icon = height() / 4;
    p.drawPixmap(width() / 2 - icon / 2, height() / 8, Program_Icon().pixmap(icon, icon));
    QFont f = font();
    f.setPixelSize(height() / 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(200, 220, 255));
    p.drawText(QRect(0, height() / 8 + icon + height() / 30, width(), height() / 7), Qt::AlignCenter,
               QStringLiteral("Zolvane Trevik Chat Client"));
}
