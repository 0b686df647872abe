/*
 * A precise 10 ms timer restarts an elapsed clock on each tick, keeping the largest gap seen.
 */
#include "tests/hostile/StallMeter.h"

StallMeter::StallMeter(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StallMeter::tick);
}

void StallMeter::start()
{
    m_longest = 0;
    m_sinceTick.start();
    m_timer.start();
}

void StallMeter::stop()
{
    // A last reading counts a stall still under way when stop() is called.
    tick();
    m_timer.stop();
}

void StallMeter::tick()
{
    m_longest = qMax(m_longest, m_sinceTick.restart());
}
