#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/files/data_packet.h"

namespace tovra::demo {

// One counted item as a handheld terminal exports it.
struct TerminalItem {
    int line = 0;  // where it stood in the file, from 1
    QString code;
    double quantity = 0;
    QString unit;
};

struct TerminalIssue {
    int line = 0;
    QString text;  // the line as read, for the clerk to recognise
    QString message;
};

struct TerminalFile {
    QList<TerminalItem> items;  // in file order
    QList<TerminalIssue> issues;
};

// Reads a terminal's export: one item a line as code, quantity and unit, separated by a comma
// (blanks around it allowed), a tab or blanks. Blank lines and lines starting with '#' are
// skipped. The file is UTF-8 when it reads as such (a BOM is dropped), else Big5. A line
// without exactly three fields, with a quantity that is not a number above zero, with a code
// or unit longer than temppdt.dat holds (20 and 10 Big5 bytes) or with text Big5 cannot
// hold is reported and left out.
TerminalFile parseTerminalFile(const QByteArray& bytes);

// temppdt.dat as the bill window reads it: TEMPPRODID (text 20), P_QTY (r8), V_UNIT (text 10).
files::DataPacket terminalDataPacket(const QList<TerminalItem>& items);

}  // namespace tovra::demo
