// A place read from the file that does not fit this screen (saved on a larger one, or
// on a screen further left or up): the main window and the preview window are brought
// inside the available area, shrunk only where they are larger than it, and a window
// that fits where it is keeps its place to the twip.

#include "platform/Platform.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "support/RectText.h"
#include "support/RunAgain.h"
#include "window/MainWindowTestSupport.h"
#include "window/frmOnTop.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Set in the run on a screen wider than it is tall.
const char* const kOnWideScreen = "ZT_SAVED_PLACE_ON_WIDE_SCREEN";

struct SavedPlace
{
    const char* what;
    QRect saved;    // in pixels: the frame's place, the window's own size
    QRect expected; // likewise, after the load
    bool negative;  // a place left of or above 0 (the main window is centred then)
};

// The cases, in pixels from the available area `a`, for a window whose frame adds `e`.
std::vector<SavedPlace> cases(const QRect& a, const QSize& e)
{
    const QPoint o = a.topLeft();
    const QSize s(400, 300);
    return {
        {"only 150 px inside the right edge: moved in, not shrunk", QRect(o + QPoint(a.width() - 150, 50), s),
         QRect(o + QPoint(a.width() - s.width() - e.width(), 50), s), false},
        {"above and left of the screen: moved in on both", QRect(o + QPoint(-300, -200), s), QRect(o, s),
         true},
        {"below the bottom edge: moved up only", QRect(o + QPoint(60, a.height() + 40), s),
         QRect(o + QPoint(60, a.height() - s.height() - e.height()), s), false},
        {"wider than the screen: only the width shrinks, the top stays",
         QRect(o + QPoint(100, 70), QSize(a.width() + 50, 300)),
         QRect(o + QPoint(0, 70), QSize(a.width() - e.width(), 300)), false},
        {"larger than the screen both ways: it fills the area",
         QRect(o + QPoint(40, 30), a.size() + QSize(200, 100)), QRect(o, a.size() - e), false},
    };
}

class SavedPlaceTest : public MainWindowTest
{
protected:
    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static QStringList twips(const QString& prefix, const QRect& r)
    {
        return {prefix + QStringLiteral("Left=") + QString::number(Screen::toTwipsX(r.x())),
                prefix + QStringLiteral("Top=") + QString::number(Screen::toTwipsY(r.y())),
                prefix + QStringLiteral("Width=") + QString::number(Screen::toTwipsX(r.width())),
                prefix + QStringLiteral("Height=") + QString::number(Screen::toTwipsY(r.height()))};
    }
    static QRect placeOf(const QWidget& w) { return QRect(w.pos(), w.size()); }
    void again()
    {
        Forms::destroyAllForTest();
        Reset_Globals();
    }
    void TearDown() override
    {
        Platform::setReadsWindowPlacesForTest(std::nullopt);
        MainWindowTest::TearDown();
    }
};

} // namespace

TEST_F(SavedPlaceTest, TheMainWindowComesInsideTheScreen)
{
    // Placed before it is shown: no frame yet.
    for (const SavedPlace& c : cases(area(), QSize(0, 0))) {
        if (c.negative) continue;
        SCOPED_TRACE(c.what);
        QStringList ini = twips(QStringLiteral("Window"), c.saved);
        ini << QStringLiteral("Autosave=False");
        writeIni(ini);
        frmClient& w = load();
        EXPECT_EQ(placeOf(w), c.expected);
        EXPECT_TRUE(area().contains(w.frameGeometry()));
        // The place it was given is the one saved.
        ASSERT_TRUE(Save_Settings());
        EXPECT_EQ(iniValue(QStringLiteral("WindowLeft")),
                  QLatin1Char(' ') + QString::number(Screen::toTwipsX(c.expected.x())));
        EXPECT_EQ(iniValue(QStringLiteral("WindowWidth")),
                  QLatin1Char(' ') + QString::number(Screen::toTwipsX(c.expected.width())));
        again();
    }
}

TEST_F(SavedPlaceTest, ThePreviewWindowComesInsideTheScreen)
{
    // Shown before it is placed: it has its frame then.
    QSize frame;
    {
        writeIni({QStringLiteral("ShowPreviewWindow=True"), QStringLiteral("Autosave=False")});
        load();
        const frmOnTop* shown = Forms::find<frmOnTop>();
        ASSERT_NE(shown, nullptr);
        frame = shown->frameGeometry().size() - shown->size();
        again();
    }
    for (const SavedPlace& c : cases(area(), frame)) {
        SCOPED_TRACE(c.what);
        QStringList ini = twips(QStringLiteral("OnTopWindow"), c.saved);
        ini << QStringLiteral("ShowPreviewWindow=True") << QStringLiteral("Autosave=False");
        writeIni(ini);
        load();
        frmOnTop* preview = Forms::find<frmOnTop>();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(placeOf(*preview), c.expected);
        EXPECT_TRUE(area().contains(preview->frameGeometry()));
        again();
    }
}

TEST_F(SavedPlaceTest, WindowsThatFitWhereTheyAreKeepTheirTwips)
{
    // Against the top left corner, near the bottom right one (room for a frame) and well
    // inside, in twips that are no whole number of pixels.
    const QRect a = area();
    const QRect places[] = {QRect(a.topLeft(), QSize(400, 300)),
                            QRect(a.bottomRight() - QPoint(409, 309), QSize(400, 300)),
                            QRect(a.topLeft() + QPoint(100, 80), a.size() - QSize(110, 90))};
    for (const QRect& r : places) {
        SCOPED_TRACE(rectText(r));
        auto odd = [](int twips) { return QString::number(twips + 7); };
        const QStringList values = {odd(Screen::toTwipsX(r.x())), odd(Screen::toTwipsY(r.y())),
                                    odd(Screen::toTwipsX(r.width())), odd(Screen::toTwipsY(r.height()))};
        writeIni({QStringLiteral("WindowLeft=") + values[0], QStringLiteral("WindowTop=") + values[1],
                  QStringLiteral("WindowWidth=") + values[2], QStringLiteral("WindowHeight=") + values[3],
                  QStringLiteral("ShowPreviewWindow=True"), QStringLiteral("onTopWindowLeft=") + values[0],
                  QStringLiteral("OnTopWindowTop=") + values[1],
                  QStringLiteral("onTopWindowWidth=") + values[2],
                  QStringLiteral("onTopWindowHeight=") + values[3], QStringLiteral("Autosave=False")});
        frmClient& w = load();
        frmOnTop* preview = Forms::find<frmOnTop>();
        ASSERT_NE(preview, nullptr);
        const QRect px(Screen::toPixelsX(values[0].toInt()), Screen::toPixelsY(values[1].toInt()),
                       Screen::toPixelsX(values[2].toInt()), Screen::toPixelsY(values[3].toInt()));
        EXPECT_EQ(placeOf(w), px);
        EXPECT_EQ(placeOf(*preview), px);
        ASSERT_TRUE(Save_Settings());
        for (const char* key : {"Window", "onTopWindow"}) {
            const QString k = QString::fromLatin1(key);
            EXPECT_EQ(iniValue(k + QStringLiteral("Left")), QLatin1Char(' ') + values[0]) << key;
            EXPECT_EQ(iniValue(k + QStringLiteral("Width")), QLatin1Char(' ') + values[2]) << key;
            EXPECT_EQ(iniValue(k + QStringLiteral("Height")), QLatin1Char(' ') + values[3]) << key;
        }
        EXPECT_EQ(iniValue(QStringLiteral("WindowTop")), QLatin1Char(' ') + values[1]);
        EXPECT_EQ(iniValue(QStringLiteral("OnTopWindowTop")), QLatin1Char(' ') + values[1]);
        again();
    }
}

// Where the platform cannot tell a window's place (Wayland reads 0,0 of every window), a save keeps
// both windows' places as the file had them, and still takes their sizes. Where it can, the same
// moves are saved: the windows have moved for the read.
TEST_F(SavedPlaceTest, WhereThePlaceCannotBeReadTheSavedPlacesStay)
{
    const QRect a = area();
    const QRect main(a.topLeft() + QPoint(120, 90), QSize(420, 320));
    const QRect preview(a.topLeft() + QPoint(200, 60), QSize(300, 100));
    for (const bool readable : {false, true}) {
        SCOPED_TRACE(readable ? "places readable" : "places unreadable");
        QStringList ini =
            twips(QStringLiteral("Window"), main) + twips(QStringLiteral("OnTopWindow"), preview);
        ini << QStringLiteral("ShowPreviewWindow=True") << QStringLiteral("Autosave=False");
        writeIni(ini);
        frmClient& w = load();
        frmOnTop* onTop = Forms::find<frmOnTop>();
        ASSERT_NE(onTop, nullptr);
        w.show();
        Pump::events();
        Platform::setReadsWindowPlacesForTest(readable);
        // What a Wayland compositor lets the program read, and a size the user gave it.
        for (QWidget* window : {static_cast<QWidget*>(&w), static_cast<QWidget*>(onTop)}) {
            window->move(a.topLeft());
            window->resize(window->size() + QSize(30, 20));
        }
        Pump::events();
        ASSERT_TRUE(Save_Settings());
        const auto saved = [&](const QStringList& keys) {
            QList<int> twips;
            for (const QString& k : keys)
                twips << iniValue(k).trimmed().toInt();
            return twips;
        };
        const auto expected = [&](const QRect& placed, const QWidget* window) {
            const QPoint at = readable ? a.topLeft() : placed.topLeft();
            return QList<int>{Screen::toTwipsX(at.x()), Screen::toTwipsY(at.y()),
                              Screen::toTwipsX(window->width()), Screen::toTwipsY(window->height())};
        };
        EXPECT_EQ(saved({"WindowLeft", "WindowTop", "WindowWidth", "WindowHeight"}), expected(main, &w));
        EXPECT_EQ(saved({"onTopWindowLeft", "OnTopWindowTop", "onTopWindowWidth", "onTopWindowHeight"}),
                  expected(preview, onTop));
        Platform::setReadsWindowPlacesForTest(std::nullopt);
        again();
    }
}

// The cases above once more on a screen wider than it is tall, as most are: on the test main's
// square screen a height held to the area's width, or a width to its height, looks right.
TEST_F(SavedPlaceTest, OnAScreenWiderThanItIsTallTheWindowsComeInsideItToo)
{
    if (qEnvironmentVariableIsSet(kOnWideScreen)) {
        // In that run the other tests do the checks; this one sees that the screen is that one.
        EXPECT_EQ(area().size(), QSize(1280, 800));
        return;
    }
    const QString config = writeScratchFile(
        QStringLiteral("screen.json"),
        R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96}]})");
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QLatin1String(kOnWideScreen), QStringLiteral("1"));
    runTestsAgain(QStringLiteral("SavedPlaceTest.*"), env);
}
