/*
 * Checks how forms are created, loaded and unloaded, using a probe form that records its handler
 * calls and returns the cancel values a test sets. An unload asks the query handler first, then
 * the unload handler, and a nonzero cancel from either keeps the window. Destruction comes later
 * than the unload, so tests watch the form through a QPointer while the event loop runs.
 */
#include "platform/Forms.h"

#include "support/ZtTest.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

class frmProbe : public Form
{
public:
    // Static, so the count outlives each instance and can show that a second one was loaded.
    static inline int loads = 0;
    int queryCancel = 0;
    int unloadCancel = 0;
    // Starts at -1 so that a recorded mode 0 proves the query handler ran.
    int lastMode = -1;
    int unloadRuns = 0;

    void Form_Load() override { ++loads; }
    void Form_QueryUnload(int& cancel, int unloadMode) override
    {
        lastMode = unloadMode;
        cancel = queryCancel;
    }
    void Form_Unload(int& cancel) override
    {
        ++unloadRuns;
        cancel = unloadCancel;
    }
    // A handler that unloads its own window and goes on using it.
    bool cmdClose_Click()
    {
        // The next line still reads this object, so the unload must not delete it at once.
        Forms::unloadForm(this);
        return isUnloading() && !isVisible();
    }
};

class FormsTest : public ZtTest
{
protected:
    void SetUp() override
    {
        ZtTest::SetUp();
        frmProbe::loads = 0;
    }
};

TEST_F(FormsTest, CreatedAndLoadedOnceUntilUnloaded)
{
    frmProbe& a = Forms::get<frmProbe>();
    frmProbe& b = Forms::get<frmProbe>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(frmProbe::loads, 1);

    ASSERT_TRUE(Forms::unload<frmProbe>());
    EXPECT_FALSE(Forms::isLoaded<frmProbe>());
    Pump::once();
    Forms::get<frmProbe>();
    EXPECT_EQ(frmProbe::loads, 2);
}

TEST_F(FormsTest, UnloadFromItsOwnHandlerIsDestroyedAfterTheHandler)
{
    QPointer<frmProbe> f = &Forms::get<frmProbe>();
    f->show();
    bool ok = false;
    QTimer::singleShot(0, f, [&] { ok = f->cmdClose_Click(); });
    Pump::until([&] { return ok; }, 10);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Pump::until([&] { return f.isNull(); }, 10));
}

TEST_F(FormsTest, CancelKeepsTheWindowEitherStep)
{
    frmProbe& f = Forms::get<frmProbe>();
    f.show();
    f.queryCancel = 1;
    EXPECT_FALSE(Forms::unload<frmProbe>());
    // The query's cancel stopped the unload before this handler; the second attempt gets past the
    // query and raises the count to 1.
    EXPECT_EQ(f.unloadRuns, 0);
    f.queryCancel = 0;
    f.unloadCancel = 1;
    EXPECT_FALSE(Forms::unload<frmProbe>());
    EXPECT_EQ(f.unloadRuns, 1);
    EXPECT_TRUE(Forms::isLoaded<frmProbe>());
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isUnloading());
}

TEST_F(FormsTest, CloseBoxRunsTheUnloadWithModeZeroAndRespectsCancel)
{
    QPointer<frmProbe> f = &Forms::get<frmProbe>();
    f->show();
    f->queryCancel = 1;
    EXPECT_FALSE(f->close());
    EXPECT_EQ(f->lastMode, 0);
    EXPECT_TRUE(f->isVisible());

    f->queryCancel = 0;
    f->close();
    EXPECT_FALSE(Forms::isLoaded<frmProbe>());
    EXPECT_TRUE(Pump::until([&] { return f.isNull(); }, 10));
}

TEST_F(FormsTest, UnloadInsideANestedLoopWaitsForTheOutermostLoop)
{
    QPointer<frmProbe> f = &Forms::get<frmProbe>();
    bool aliveInside = false;
    QEventLoop loop; // stands for a Wait or a box the window's handler is in
    QTimer::singleShot(0, &loop, [&] {
        Forms::unload<frmProbe>();
        // Event rounds inside the nested loop must leave the form alive, since a handler further
        // out may still be using it.
        Pump::events(3);
        aliveInside = !f.isNull();
        loop.quit();
    });
    Pump::nested(loop);
    EXPECT_TRUE(aliveInside);
    // The nested loop has ended, yet the form stays pending until the outer loop runs.
    EXPECT_EQ(Forms::pendingCount(), 1);
    EXPECT_TRUE(Pump::until([&] { return f.isNull(); }, 10));
}

} // namespace
