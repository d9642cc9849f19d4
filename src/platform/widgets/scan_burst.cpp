/*
 * Keeps the held characters and the time of the last one, and lets later keys or expire decide
 * whether they leave as a scan or as typing.
 */
#include "platform/widgets/scan_burst.h"

namespace tovra {

QString ScanBurst::takeHeld()
{
    QString held;
    held.swap(m_held);
    return held;
}

ScanBurst::Verdict ScanBurst::character(QChar c, qint64 atMs)
{
    Verdict v;
    // With a gap of 30 ms, characters at 0 and 31 replay the first and hold the second, starting a
    // new run.
    if (holding() && atMs - m_lastMs > m_maxGapMs)
        v.replay = takeHeld();
    m_held += c;
    m_lastMs = atMs;
    v.held = true;
    return v;
}

ScanBurst::Verdict ScanBurst::enter(qint64 atMs)
{
    Verdict v;
    if (m_held.size() >= kMinChars && atMs - m_lastMs <= m_maxGapMs)
        v.scan = takeHeld();
    else
        v.replay = takeHeld();
    return v;
}

ScanBurst::Verdict ScanBurst::other()
{
    Verdict v;
    v.replay = takeHeld();
    return v;
}

ScanBurst::Verdict ScanBurst::expire(qint64 atMs)
{
    Verdict v;
    if (holding() && atMs - m_lastMs > m_maxGapMs)
        v.replay = takeHeld();
    return v;
}

}  // namespace tovra
