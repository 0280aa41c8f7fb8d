#pragma once
// Stock's page work without the run around it: the symbols of the arguments, the quote
// request and the reading of a quote page into one line.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The symbols of the DATA item, in order; a blank ends each, so two blanks give an empty one.
// There is room for 999: a 1000th throws PluginFailure "Subscript out of range".
constexpr qsizetype Max_Symbols = 999;
void Add_Symbols(QStringList& symbols, const QString& inputValue);

// "/q?s=" and the symbol as typed, percent-encoded, then "&d=v1&o=t".
QByteArray Quote_Request(const QString& symbol);

// The line for one quote page; quoteSymbol is the symbol in upper case.
QString Parse_Quote(const QString& webPage, const QString& quoteSymbol);
