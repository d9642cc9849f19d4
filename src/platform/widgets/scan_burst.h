#pragma once
// Tells a barcode scanner's burst from a person's typing. A scanner sends the characters of a
// code a few milliseconds apart and ends them with Enter; nobody types that fast. Fed the keys
// with the time they arrived, this holds the characters back while they could still be a scan,
// and then says either "that was a scan of CODE" or "hand these on as typed".
#include <QString>

namespace tovra {

class ScanBurst {
public:
    // Scanners send a character every few ms; a fast typist still leaves 60 ms and more between
    // two keys. 30 ms keeps both sides clear of the line even on a busy machine. A slow scanner
    // (some wireless ones) may need more: the window takes it from its settings.
    static constexpr qint64 kDefaultMaxGapMs = 30;
    // Shorter codes are no barcodes: an "1" and Enter typed quickly stays a quantity.
    static constexpr int kMinChars = 4;

    struct Verdict {
        // Characters held back earlier that turned out to be typing: they go on, in this order,
        // before the key just fed (when that one is passed on).
        QString replay;
        // Non-empty when the key just fed ended a scan: the code scanned, and the Enter is used up.
        QString scan;
        // The key just fed is held back (a character that may be part of a scan).
        bool held = false;
    };

    // A printable character arrived at atMs.
    Verdict character(QChar c, qint64 atMs);
    // Enter arrived at atMs.
    Verdict enter(qint64 atMs);
    // Any other key arrived: whatever is held is typing.
    Verdict other();
    // No key came since: at atMs, what is held and waited longer than the gap is typing.
    Verdict expire(qint64 atMs);

    bool holding() const { return !m_held.isEmpty(); }
    // The longest pause between two keys of one scan.
    qint64 maxGap() const { return m_maxGapMs; }
    void setMaxGap(qint64 ms) { m_maxGapMs = ms; }

private:
    QString takeHeld();

    QString m_held;
    qint64 m_lastMs = 0;
    qint64 m_maxGapMs = kDefaultMaxGapMs;
};

}  // namespace tovra
