/*
 * Turns the bytes of a terminal's export into items and issues, and the items into the packet for
 * temppdt.dat. Each line goes through decoding, field count, quantity and Big5 length in that
 * order, and the first check that fails records one issue and drops the line. The packet builder
 * checks nothing itself and relies on the parser having applied the same widths.
 */
#include "demo/terminal/terminal_file.h"

#include <QRegularExpression>

#include "platform/files/big5.h"
#include "platform/files/errors.h"
#include "platform/files/texts.h"

namespace tovra::demo {

namespace {

// Both limits count Big5 bytes, not characters: a Chinese character takes two, so a unit holds
// five of them. The parser's check and the packet's field widths share these constants and must
// stay in step.
constexpr int kCodeBytes = 20;
constexpr int kUnitBytes = 10;

// A comma with blanks around it counts once, so "A1, 2, 箱" is three fields while "A1,,箱"
// keeps its empty quantity and is refused.
const QRegularExpression& separator()
{
    // The comma branch has to come first; otherwise the blank in "A1 ,2" would split on its own
    // and leave an empty field before the comma. The Unicode option lets \s match the full-width
    // space too.
    static const QRegularExpression re(QStringLiteral("\\s*,\\s*|\\s+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Why the field cannot go into temppdt.dat, or empty when it can.
QString fieldProblem(const QString& value, int maxBytes, const QString& caption)
{
    int bytes = 0;
    try {
        bytes = files::big5Length(value);
    } catch (const files::EncodingError&) {
        return QStringLiteral("%1含有 Big5 無法表示的字").arg(caption);
    }
    if (bytes > maxBytes)
        return QStringLiteral("%1太長（最多 %2 位元組）").arg(caption).arg(maxBytes);
    return QString();
}

}  // namespace

TerminalFile parseTerminalFile(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // A BOM left in place would become part of the first line's code.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // One decision for the whole file: a Big5 line on its own can happen to be valid UTF-8.
    bool utf8 = true;
    try {
        // The decoded text is dropped; only whether it throws matters. One invalid sequence makes
        // the whole file Big5.
        files::fromUtf8Strict(body);
    } catch (const files::EncodingError&) {
        utf8 = false;
    }

    TerminalFile result;
    // Splitting before decoding is sound because neither encoding uses the newline byte inside a
    // multi-byte character. A final newline yields an empty last line, which is skipped below.
    const QList<QByteArray> lines = body.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        QString text;
        try {
            text = utf8 ? files::fromUtf8Strict(raw) : files::fromBig5(raw);
        } catch (const files::EncodingError&) {
            result.issues.append({lineNo, QString::fromUtf8(raw), QStringLiteral("不是 UTF-8 或 Big5 文字")});
            continue;
        }
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = trimmed.split(separator());
        if (f.size() != 3) {
            result.issues.append(
                {lineNo, trimmed, QStringLiteral("應為 商品編號、數量、單位 三欄，此行有 %1 欄").arg(f.size())});
            continue;
        }
        double qty = 0;
        try {
            qty = files::strToFloat(f[1]);
        } catch (const files::ConvertError&) {
            result.issues.append({lineNo, trimmed, QStringLiteral("數量「%1」不是數字").arg(f[1])});
            continue;
        }
        // Written as a negation so that NaN, which compares false with everything, is refused as
        // well.
        if (!(qty > 0)) {
            result.issues.append({lineNo, trimmed, QStringLiteral("數量須大於 0")});
            continue;
        }
        QString problem = fieldProblem(f[0], kCodeBytes, QStringLiteral("商品編號"));
        if (problem.isEmpty())
            problem = fieldProblem(f[2], kUnitBytes, QStringLiteral("單位"));
        if (!problem.isEmpty()) {
            result.issues.append({lineNo, trimmed, problem});
            continue;
        }
        result.items.append({lineNo, f[0], qty, f[2]});
    }
    return result;
}

files::DataPacket terminalDataPacket(const QList<TerminalItem>& items)
{
    files::DataPacket p;
    files::DataPacketField code;
    code.name = QStringLiteral("TEMPPRODID");
    code.type = QStringLiteral("string");
    code.width = kCodeBytes;
    files::DataPacketField qty;
    qty.name = QStringLiteral("P_QTY");
    qty.type = QStringLiteral("r8");
    files::DataPacketField unit;
    unit.name = QStringLiteral("V_UNIT");
    unit.type = QStringLiteral("string");
    unit.width = kUnitBytes;
    // The rows below give their values in this same order.
    p.fields = {code, qty, unit};
    p.params = {{QStringLiteral("LCID"), QStringLiteral("1028")}};  // Traditional Chinese, as the ERP writes
    for (const TerminalItem& item : items)
        p.rows.append({item.code, item.quantity, item.unit});
    return p;
}

}  // namespace tovra::demo
