/*
 * Sets up the application, then runs one stock request through.
 */
#include "PluginApplication.h"
#include "frmStock.h"

int main(int argc, char** argv)
{
    PluginApplication application(argc, argv);
    frmStock form;
    form.Form_Load();
    return 0;
}
