/*
 * Holds the five selling prices as texts, fills them from the product row and writes them back in
 * a single update. After construction the texts change through setText(), which also copies a
 * price onward to later boxes, so show() depends on the order in which it fills them. confirm()
 * checks the right, then the numbers, then asks, and only then writes. Both confirming and giving
 * up end in close(), which signals the window once.
 */
#include "dialogs/price_reset.h"

#include <optional>

#include "platform/db/connection.h"
#include "platform/files/errors.h"
#include "platform/files/texts.h"

namespace tovra::dialogs {

namespace {

// Indexed by Box, so the order must follow the enum; show() would otherwise put a price into the
// wrong box.
constexpr std::array<const char*, PriceReset::kBoxCount> kColumns = {"SALE_PRICE", "PSALE_PRICE", "VIP_PRICE",
                                                                     "P_PRICE", "CR_PRICE"};

// A price as the boxes show it; an unset price shows an empty box rather than a made-up 0.
QString priceText(const QVariant& v) { return v.isNull() ? QString() : files::floatToStr(v.toDouble()); }

std::optional<double> readPrice(const QString& text)
{
    // Blanks around the number are ignored. A conversion error becomes an empty result, which lets
    // confirm() name the offending box.
    try {
        return files::strToFloat(text.trimmed());
    } catch (const files::ConvertError&) {
        return std::nullopt;
    }
}

}  // namespace

// Positions start at 0 and names at 1: Market is Edit1, Credit is Edit5. confirm() uses the same
// names to set the focus.
QString PriceReset::boxName(Box box) { return QStringLiteral("Edit%1").arg(int(box) + 1); }

QString PriceReset::caption(Box box)
{
    static const std::array<QString, kBoxCount> captions = {QStringLiteral("商品市價"), QStringLiteral("門市售價"),
                                                            QStringLiteral("會員售價"), QStringLiteral("商品批價"),
                                                            QStringLiteral("商品貸價")};
    return captions[size_t(box)];
}

QString PriceReset::notANumberText(Box box) { return QStringLiteral("%1必須輸入數字...!").arg(caption(box)); }

PriceReset::PriceReset(db::Connection& conn, Ui& ui, RightsTable rights, QString formName, PriceResetLine line,
                       QObject* parent)
    : QObject(parent)
    , m_conn(conn)
    , m_ui(ui)
    , m_rights(std::move(rights))
    , m_formName(std::move(formName))
    , m_line(std::move(line))
    , m_handOver(m_line.salePrice)
    , m_clock([] { return QTime::currentTime(); })
{
    // Written directly rather than through setText(), as nothing can be connected to textChanged
    // yet.
    m_text.fill(QStringLiteral("0"));
}

void PriceReset::setText(Box box, const QString& text)
{
    // Stored before the signal, so a handler that asks for the text gets the new one.
    m_text[size_t(box)] = text;
    emit textChanged(box, text);
    if (box == Market) {
        // Typing 100 as Market sets the four others to 100. The Shop step sets Member as well, so
        // Member is signalled twice with the same text. The recursion ends there, since Member,
        // Wholesale and Credit copy nothing.
        for (Box later : {Shop, Member, Wholesale, Credit})
            setText(later, text);
    } else if (box == Shop) {
        setText(Member, text);
    }
}

void PriceReset::show()
{
    db::Statement s = m_conn.prepare(
        QStringLiteral("select prod_id, sale_price, psale_price, vip_price, p_price, cr_price from product "
                       "where prod_id = :prod_id"));
    s.bind(QStringLiteral("prod_id"), m_line.prodId);
    s.execute();
    if (!s.next()) {
        for (int b = 0; b < kBoxCount; ++b)
            setText(Box(b), QStringLiteral("0"));
        return;
    }
    // In tab order, so that each box ends with its own price after the copies of the earlier ones.
    std::array<QString, kBoxCount> prices;
    // All values are taken out and the statement closed before the first setText(), so no
    // textChanged handler runs while it is open.
    for (int b = 0; b < kBoxCount; ++b)
        prices[size_t(b)] = priceText(s.value(QString::fromLatin1(kColumns[size_t(b)])));
    s.close();
    // With 100, 90 and 85 for the first three, Member goes from 100 to 90 and ends at its own 85.
    for (int b = 0; b < kBoxCount; ++b)
        setText(Box(b), prices[size_t(b)]);
}

void PriceReset::confirm()
{
    if (m_closed)
        return;
    if (!m_rights.granted(m_formName, QStringLiteral("S_EDIT"))) {
        m_ui.message(noRightText());
        close();
        return;
    }
    // Every box is read before the question: a price that is no number would otherwise go to
    // the product as 0.
    std::array<double, kBoxCount> prices{};
    // The first bad box in tab order stops everything: nothing is written and the hand-over price
    // keeps its value.
    for (int b = 0; b < kBoxCount; ++b) {
        const std::optional<double> p = readPrice(m_text[size_t(b)]);
        if (!p) {
            m_ui.warning(notANumberText(Box(b)));
            m_ui.focus(boxName(Box(b)));
            return;
        }
        prices[size_t(b)] = *p;
    }
    if (!m_ui.confirm(question())) {
        close();
        return;
    }
    // Handed over before the write: the line takes the confirmed price even when the write
    // fails and the clerk then gives up.
    m_handOver = prices[Market];
    try {
        m_conn.execute(QStringLiteral("update product set Sale_price = :sale_price , psale_price = :psale_price , "
                                      "vip_price = :vip_price, p_price = :p_price, cr_price = :cr_price "
                                      " ,chg_time = :chg_time where prod_id = :prod_id "),
                       {{QStringLiteral("sale_price"), prices[Market]},
                        {QStringLiteral("psale_price"), prices[Shop]},
                        {QStringLiteral("vip_price"), prices[Member]},
                        {QStringLiteral("p_price"), prices[Wholesale]},
                        {QStringLiteral("cr_price"), prices[Credit]},
                        {QStringLiteral("chg_time"), files::formatTime(m_clock())},
                        {QStringLiteral("prod_id"), m_line.prodId}});
    } catch (const db::DbError& e) {
        // The dialog is not closed, so another confirm() goes through all the checks and the
        // question again.
        m_ui.warning(e.message());
        return;
    }
    close();
}

void PriceReset::close()
{
    if (m_closed)
        return;
    // Set before the signal, so a handler that calls back into confirm() or giveUp() finds the
    // dialog closed and no second signal follows.
    m_closed = true;
    emit closeRequested();
}

}  // namespace tovra::dialogs
