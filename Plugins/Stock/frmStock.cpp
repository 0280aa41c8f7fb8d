/*
 * Answers one stock request: the symbols are all collected from the input file first, then each is
 * downloaded and answered in the order given. The work runs inside PluginFrame::Run, and the
 * symbols stay in the form's list between the two steps.
 */
#include "frmStock.h"

#include "PluginBox.h"
#include "PluginText.h"
#include "StockQuote.h"
#include "StockVersion.h"

namespace {
PluginIdentity stockIdentity()
{
    PluginIdentity id;
    id.title = QStringLiteral("Stock");
    id.inputFileName = QStringLiteral("stock.txt");
    id.localPort = 3355;
    id.siteVariable = QStringLiteral("ZTCHAT_STOCK_SITE");
    id.defaultSite = QStringLiteral("http://quote.example.com");
    id.showBox = Show_Plugin_Box;
    return id;
}
} // namespace

frmStock::frmStock(const QString& programFolder) : frame(stockIdentity(), programFolder) {}

void frmStock::Form_Load()
{
    PluginFrame::Run([this] {
        frame.ClientTab.clear();
        frame.Read_Input_File([this](const QString& value) { Add_Symbols(Symbols, value); });
        for (const QString& symbol : std::as_const(Symbols)) {
            // A "?" among the symbols gives the help in its place, and the symbols after it are
            // still answered.
            if (symbol == u"?") {
                Show_Help();
                continue;
            }
            const QString page = frame.Download_Page(Quote_Request(symbol));
            // The request carries the symbol as typed, but the page is searched in upper case, so
            // the symbol is converted here.
            frame.Send_Client_Message(Parse_Quote(page, PluginText::upper(symbol)), false);
        }
        frame.Send_Client_Message(QStringLiteral("     "), true);
    });
}

void frmStock::Show_Help()
{
    const QStringList lines = {
        QStringLiteral("Stock Plugin v1.0.%1 for Zolvane Trevik Chat").arg(StockVersion::Build),
        QStringLiteral("Syntax: \\Stock symb symb symb ..."),
        QStringLiteral("   symb  = Stock symbol to retrieve"),
        QStringLiteral("    "),
        QStringLiteral("You may enter as many stock symbols as you like for"),
        QStringLiteral("this plugin."),
        QStringLiteral("     "),
    };
    for (const QString& line : lines)
        frame.Send_Client_Message(line, false);
}
