#include "platform/InterfaceFont.h"
#include "platform/UserInput.h"
#include "window/frmClient.h"

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    InterfaceFont::apply();
    return frmClient::runProgram();
}
