#include <QApplication>

#include "platform/InterfaceFont.h"
#include "window/frmClient.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InterfaceFont::apply();
    return frmClient::runProgram();
}
