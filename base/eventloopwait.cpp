#include "base/eventloopwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

void waitWithoutUserInput(int ms)
{
    if (ms <= 0)
        return;
    // Events are processed in place rather than in a nested QEventLoop, whose exec()
    // returns at once once the application was asked to quit: the wait must last as
    // long while the window closes, too.
    QElapsedTimer clock;
    clock.start();
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            break;
        // Whatever event ends the wait for more events, the timer ends the last one.
        wakeUp.start(int(left));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool waitWithoutUserInputUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return done();
        wakeUp.start(int(left));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
