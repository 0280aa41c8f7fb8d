// The plug-in request taken apart and the input file it gives, byte for byte.

#include "automation/PluginRequest.h"

#include <gtest/gtest.h>

namespace {

// The input file of a request, as the client writes it for port 3201 and six tabs.
QByteArray fileOf(const QString& request)
{
    return PluginRequest::parse(request, 6).inputFile(3201);
}

TEST(PluginRequest, InputFileBytes)
{
    const struct
    {
        const char* request;
        QByteArray file;
        int pane; // the pane "Clear=Y" empties; -1 when nothing is cleared
    } cases[] = {
        {"verse john 3:16", "Port=3201\r\nData=john 3:16\r\n", -1},
        {"verse tab=3 john 3:16", "Port=3201\r\nData=john 3:16\r\nTab=3\r\n", -1},
        {"verse john 3:16 TAB=3", "Port=3201\r\nData=john 3:16 \r\nTab=3\r\n", -1},
        {"verse TAB=9 x", "Port=3201\r\nData=x\r\nTab=1\r\n", -1},
        // The 2 goes with the token; the blank before x stays.
        {"verse TAB=12 x", "Port=3201\r\nData= x\r\nTab=1\r\n", -1},
        {"verse x TAB=", "Port=3201\r\nData=x \r\n", -1},
        {"verse CLEAR=Y john 3:16", "Port=3201\r\nData=john 3:16\r\nClear=Y\r\n", 1},
        {"verse tab=2 clear=y x", "Port=3201\r\nData=x\r\nTab=2\r\nClear=Y\r\n", 2},
        {"verse clear=y tab=2 x", "Port=3201\r\nData=x\r\nTab=2\r\nClear=Y\r\n", 2},
        // Only the top of the range is tested: 0 and other characters pass, the hidden pane goes.
        {"verse tab=0 clear=y x", "Port=3201\r\nData=x\r\nTab=0\r\nClear=Y\r\n", 0},
        {"verse tab=a clear=y x", "Port=3201\r\nData=x\r\nTab=a\r\nClear=Y\r\n", 0},
        {"verse tab=6 x", "Port=3201\r\nData=x\r\nTab=6\r\n", -1},
        {"verse tab=7 x", "Port=3201\r\nData=x\r\nTab=1\r\n", -1},
        // Inside a longer word too; a second token stays.
        {"verse xtab=2 y", "Port=3201\r\nData=xy\r\nTab=2\r\n", -1},
        {"verse tab=2 tab=3 x", "Port=3201\r\nData=tab=3 x\r\nTab=2\r\n", -1},
        // Commas, quotes and blanks go as they are; surrounding blanks do not.
        {"verse   a, \"b\"  c  ", "Port=3201\r\nData=a, \"b\"  c\r\n", -1},
        {"verse", "Port=3201\r\nData=\r\n", -1},
        // A line break cannot add an item of its own.
        {"verse john\r\nPort=5\nx", "Port=3201\r\nData=john  Port=5 x\r\n", -1},
        {"verse a\rport=1\r\n", "Port=3201\r\nData=a port=1\r\n", -1},
        // One byte a character.
        {"verse caf\u00e9 \u20ac", "Port=3201\r\nData=caf\xe9 \x80\r\n", -1},
    };
    for (const auto& c : cases) {
        const QString request = QString::fromUtf8(c.request);
        EXPECT_EQ(fileOf(request).toStdString(), c.file.toStdString()) << c.request;
        const PluginRequest r = PluginRequest::parse(request, 6);
        EXPECT_EQ(r.clear ? r.paneToClear() : -1, c.pane) << c.request;
    }
}

TEST(PluginRequest, NameUpToTheFirstBlank)
{
    const struct
    {
        const char* request;
        const char* name;
        const char* arguments;
    } cases[] = {
        {"Verse john 3:16", "Verse", "john 3:16"},
        {"VERSE", "VERSE", ""},
        {" verse x", "", "verse x"},
        {"", "", ""},
        {"../verse x", "../verse", "x"},
    };
    for (const auto& c : cases) {
        const PluginRequest r = PluginRequest::parse(QString::fromUtf8(c.request), 6);
        EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.request;
        EXPECT_EQ(r.arguments, QString::fromUtf8(c.arguments)) << c.request;
    }
    EXPECT_EQ(PluginRequest::parse(QStringLiteral("verse x"), 6).inputFile(32000),
              QByteArray("Port=32000\r\nData=x\r\n"));
}

TEST(PluginRequest, InputFileNameAndCase)
{
    EXPECT_EQ(Plugin_Input_File_Name(QStringLiteral("verse")), QStringLiteral("verse.txt"));
    EXPECT_EQ(Plugin_Input_File_Name(QStringLiteral("Weather")), QStringLiteral("weather.txt"));
    EXPECT_EQ(Trim_Blanks(QStringLiteral("  a\tb  ")), QStringLiteral("a\tb"));
    // Every character keeps its place: a sharp s stays one character.
    EXPECT_EQ(Upper_Keeping_Length(QStringLiteral("stra\u00dfe")), QStringLiteral("STRA\u00dfE"));
}

} // namespace
