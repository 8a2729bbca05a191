/*
 * Waits ms milliseconds in a nested event loop that skips user input; zero or less returns at
 * once.
 */
#include "app/eventloopwait.h"

#include <QEventLoop>
#include <QTimer>

void waitWithoutUserInput(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
