#pragma once
// Stock's run: one quote line for each symbol given, each from its own page, then one reset.

#include "PluginFrame.h"

#include <QString>
#include <QStringList>

class frmStock
{
public:
    explicit frmStock(const QString& programFolder = {});

    // The whole run, from the input file to the closing reset.
    void Form_Load();

private:
    void Show_Help();

    PluginFrame frame;
    QStringList Symbols; // in the order given; SymbolCount is its size
};
