#pragma once
// Weather's run: the report for one zip code, a title line and one line per item, then the
// closing reset.

#include "PluginFrame.h"

#include <QString>

class frmWeather
{
public:
    explicit frmWeather(const QString& programFolder = {});

    // The whole run, from the input file to the closing reset.
    void Form_Load();

private:
    void Process_Data(const QString& inputValue);

    PluginFrame frame;
    QString ZipCode;
};
