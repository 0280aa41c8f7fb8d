/*
 * Sets up the application holder first, then runs the form once.
 */
#include "PluginApplication.h"
#include "frmWeather.h"

int main(int argc, char** argv)
{
    PluginApplication application(argc, argv);
    frmWeather form;
    form.Form_Load();
    return 0;
}
