#include <QApplication>

#include "window/frmClient.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return frmClient::runProgram();
}
