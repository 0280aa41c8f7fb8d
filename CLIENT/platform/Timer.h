#pragma once
// A window timer with the original's semantics: enabling a running timer does not
// restart it, a new interval restarts a running timer, and interval 0 never fires.
// In the timer test mode nothing fires by itself except timers marked as waits,
// which fire at the next turn of the event loop; tests read Enabled/Interval and
// call tick().

#include <QObject>
#include <QTimer>

class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr, int intervalMs = 0, bool enabled = false);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    int Interval() const { return interval_; }
    void setInterval(int ms);

    // A wait timer (tmrWait) fires at the next turn of the loop in test mode.
    void setWaitTimer(bool on);
    bool isWaitTimer() const { return waitTimer_; }

    // Runs the Timer event now, as if the interval had passed.
    void tick();
    // Milliseconds until it fires by itself; -1 when it will not.
    int remainingMs() const { return qtimer_.isActive() ? qtimer_.remainingTime() : -1; }

    static void setTestMode(bool on);
    static bool testMode();

signals:
    void timeout();

private:
    void rearm();

    QTimer qtimer_;
    int interval_ = 0;
    bool enabled_ = false;
    bool waitTimer_ = false;
};
