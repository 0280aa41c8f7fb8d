#pragma once
// Tells once when a process ends, given its id, from the event loop: the process's own descriptor
// (a pidfd) is watched, so a process that is not our child (one started detached) is seen too.
// Where none can be had, the process has ended already or cannot be followed: it counts as ended.

#include <QObject>

class QSocketNotifier;

class ProcessEnd : public QObject
{
    Q_OBJECT
public:
    explicit ProcessEnd(qint64 processId, QObject* parent = nullptr);
    ~ProcessEnd() override;

    qint64 processId() const { return processId_; }
    bool hasEnded() const { return fd_ < 0; }

signals:
    // Once, when the process ends; never for one that had ended before the watch began.
    void ended();

private:
    void onReadable();

    qint64 processId_ = 0;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
