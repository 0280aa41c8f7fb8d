#include "window/frmOnTop.h"

#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "window/ImageList1.h"

frmOnTop::frmOnTop()
{
    setObjectName(QStringLiteral("frmOnTop"));
    setWindowTitle(QStringLiteral("Trevik Chat Client"));
    setWindowIcon(Program_Icon());
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    txtChat = new RichTextBox(this);
    txtChat->setGeometry(0, 0, Screen::toPixelsX(5685), Screen::toPixelsY(690));
}

void frmOnTop::Form_Load()
{
    place.place(this, G.OnTopWindowLeft, G.OnTopWindowTop, G.OnTopWindowWidth, G.OnTopWindowHeight);
}

void frmOnTop::Form_Unload(int&)
{
    int32_t left = 0, top = 0, width = 0, height = 0;
    place.read(this, left, top, width, height);
    G.OnTopWindowHeight = height;
    G.OnTopWindowWidth = width;
}
