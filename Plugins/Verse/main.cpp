/*
 * Sets up the application holder first, then runs the form once.
 */
#include "PluginApplication.h"
#include "frmMain.h"

int main(int argc, char** argv)
{
    PluginApplication application(argc, argv);
    frmMain form;
    form.Form_Load();
    return 0;
}
