/*
 * Starts the application, sets the interface font and returns the main window's result as exit
 * code.
 */
#include "platform/InterfaceFont.h"
#include "platform/Platform.h"
#include "platform/UserInput.h"
#include "window/frmClient.h"

int main(int argc, char* argv[])
{
    std::vector<char*> args = Platform::argumentsWithChoice(argc, argv);
    int count = int(args.size()) - 1;
    Application app(count, args.data());
    InterfaceFont::apply();
    return frmClient::runProgram();
}
