#include "platform/InterfaceFont.h"
#include "platform/Platform.h"
#include "window/frmClient.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    std::vector<char*> args = Platform::argumentsWithChoice(argc, argv);
    int count = int(args.size()) - 1;
    QApplication app(count, args.data());
    InterfaceFont::apply();
    return frmClient::runProgram();
}
