/*
 * Shows one set of month figures as headline numbers, three tables and a stacked bar chart, and
 * puts the same page on paper or into a PDF. The constructor builds the empty widgets once;
 * setFigures stores a copy of the figures and refills them all, and may be called again for new
 * figures. Everything to be printed sits on m_page and the buttons outside it, because paintPage
 * renders that widget as it stands. Exports are not done here but handed by name to the command
 * function given at construction.
 */
#include "bill/ui/month_summary_window.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "platform/recordset/display_format.h"

namespace tovra {

namespace {

// The chart names the biggest providers one by one and the rest together: more bars than
// that a reader cannot tell apart.
constexpr int kChartProviders = 6;

// Puts the caption in row 0 and the value in row 1 of the same column, and returns the value label
// for setFigures to fill. The labels get their parent from the layout, which is already installed
// on a widget.
QLabel* figure(QGridLayout* grid, int column, const char* name, const QString& caption)
{
    auto* c = new QLabel(caption);
    c->setAlignment(Qt::AlignCenter);
    auto* v = new QLabel;
    v->setObjectName(QString::fromLatin1(name));
    v->setAlignment(Qt::AlignCenter);
    QFont f = v->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    v->setFont(f);
    grid->addWidget(c, 0, column);
    grid->addWidget(v, 1, column);
    return v;
}

QTableWidgetItem* textItem(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    // Leaves out the editable flag that a new item has by default.
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

QTableWidgetItem* numberItem(const QString& text)
{
    QTableWidgetItem* i = textItem(text);
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// One decimal place: 250 of 1000 gives 25.0%. A whole of zero gives an empty cell instead of a
// division by zero.
QString share(double part, double whole)
{
    return whole != 0 ? QStringLiteral("%1%").arg(part * 100 / whole, 0, 'f', 1) : QString();
}

// A name short enough for the chart's legend: a provider's first four characters say who it is.
QString shortName(const QString& name) { return name.left(4); }

// The chart's amounts are in ten thousands, as the clerk counts large sums.
constexpr double kChartUnit = 10000;

}  // namespace

// Only builds; all figures stay blank until setFigures. An empty number format falls back to a
// plain one with thousands separators.
MonthSummaryWindow::MonthSummaryWindow(QWidget* parent, std::function<void(const QString&)> command,
                                       QString numberFormat)
    : QDialog(parent)
    , m_command(std::move(command))
    , m_numberFormat(numberFormat.isEmpty() ? QStringLiteral("#,#0") : std::move(numberFormat))
{
    setObjectName(QStringLiteral("FormMonthSummary"));
    setWindowTitle(QStringLiteral("進貨月報摘要"));
    // The bill window stays usable while the summary is open.
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    // Holds all that is printed. The buttons go into the outer layout, which keeps them off the
    // paper.
    m_page = new QWidget(this);
    m_page->setAutoFillBackground(true);
    auto* page = new QGridLayout(m_page);
    page->setContentsMargins(4, 4, 4, 4);
    m_title = new QLabel(m_page);
    m_title->setObjectName(QStringLiteral("SummaryTitle"));
    QFont f = m_title->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    m_title->setFont(f);
    page->addWidget(m_title, 0, 0, 1, 2);
    page->addWidget(buildFigures(), 1, 0, 1, 2);

    // The titles set the column order that fillProviders writes by number, so the two change
    // together. The last argument is the column that stretches, counted from 0: here the
    // provider's name.
    m_providers = table("SummaryProviders",
                        {QStringLiteral("廠商代號"), QStringLiteral("廠商名稱"), QStringLiteral("張數"),
                         QStringLiteral("稅額"), QStringLiteral("總計"), QStringLiteral("占比")},
                        1);
    m_categories = table("SummaryCategories",
                         {QStringLiteral("類別"), QStringLiteral("類別名稱"), QStringLiteral("筆數"),
                          QStringLiteral("金額"), QStringLiteral("占比")},
                         1);
    // The name is the third column in this table, hence 2.
    m_biggest = table(
        "SummaryBiggest",
        {QStringLiteral("進貨單號"), QStringLiteral("進貨日期"), QStringLiteral("廠商名稱"), QStringLiteral("總計")},
        2);
    m_chart = new QChartView(m_page);
    m_chart->setObjectName(QStringLiteral("SummaryChart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(220);

    // Puts a bold caption over a widget. The layout moves the widget from the page into the new
    // box, so the box goes into the grid in its place.
    auto titled = [this](const QString& caption, QWidget* w) {
        auto* box = new QWidget(m_page);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        auto* c = new QLabel(caption, box);
        QFont bold = c->font();
        bold.setBold(true);
        c->setFont(bold);
        l->addWidget(c);
        l->addWidget(w, 1);
        return box;
    };
    page->addWidget(titled(QStringLiteral("各廠商進貨"), m_providers), 2, 0);
    page->addWidget(titled(QStringLiteral("每日進貨金額（依廠商）"), m_chart), 2, 1);
    page->addWidget(titled(QStringLiteral("各商品類別"), m_categories), 3, 0);
    page->addWidget(titled(QStringLiteral("最大筆進貨單"), m_biggest), 3, 1);
    // Spare width is split 5 to 6 between left and right, and spare height 3 to 2 between the
    // upper and lower row.
    page->setColumnStretch(0, 5);
    page->setColumnStretch(1, 6);
    page->setRowStretch(2, 3);
    page->setRowStretch(3, 2);
    outer->addWidget(m_page, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then
        // start an export or a print.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* list = button("SummaryExportList", QStringLiteral("匯出單據清單(&L)..."));
    QPushButton* lines = button("SummaryExportLines", QStringLiteral("匯出單據明細(&D)..."));
    buttons->addStretch(1);
    QPushButton* print = button("SummaryPrint", QStringLiteral("列印(&P)..."));
    QPushButton* pdf = button("SummaryPdf", QStringLiteral("存成 PDF(&F)..."));
    QPushButton* close = button("SummaryClose", QStringLiteral("關閉"));
    outer->addLayout(buttons);
    // The export's messages are the bill window's: the keyboard comes back here afterwards.
    const auto exportBy = [this](const QString& name) {
        return [this, name] {
            m_command(name);
            raise();
            activateWindow();
        };
    };
    connect(list, &QPushButton::clicked, this, exportBy(QStringLiteral("ExportBillList")));
    connect(lines, &QPushButton::clicked, this, exportBy(QStringLiteral("ExportBillLines")));
    connect(print, &QPushButton::clicked, this, [this] { printPage(); });
    connect(pdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
    // Hides the window without deleting it, so the next showing finds it with its widgets intact.
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    // As large as the screen allows, up to what the page needs.
    QSize size(1180, 760);
    // Each side is limited by itself. With 1280 by 720 available the limit is 1256 by 672, and the
    // window becomes 1180 by 672.
    if (const QScreen* s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableGeometry().size() - QSize(24, 48));
    resize(size);
}

// Creates the six value labels that setFigures writes to, so it has to run in the constructor.
QWidget* MonthSummaryWindow::buildFigures()
{
    auto* box = new QFrame(m_page);
    box->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    m_bills = figure(grid, 0, "SummaryBills", QStringLiteral("單據張數"));
    m_lines = figure(grid, 1, "SummaryLines", QStringLiteral("明細筆數"));
    m_amt = figure(grid, 2, "SummaryAmt", QStringLiteral("小計"));
    m_tax = figure(grid, 3, "SummaryTax", QStringLiteral("稅額"));
    m_free = figure(grid, 4, "SummaryFree", QStringLiteral("免稅額"));
    m_money = figure(grid, 5, "SummaryMoney", QStringLiteral("總計"));
    return box;
}

// Makes an empty, read-only table on the page; the fill methods set its rows.
QTableWidget* MonthSummaryWindow::table(const char* name, const QStringList& titles, int nameColumn)
{
    auto* t = new QTableWidget(0, int(titles.size()), m_page);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(titles);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    // Sets the mode for all columns, so it must come before the single column's stretch, which it
    // would otherwise overwrite.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The name takes the room the numbers leave.
    t->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setAlternatingRowColors(true);
    return t;
}

QString MonthSummaryWindow::money(double value) const { return formatFloat(value, m_numberFormat); }

void MonthSummaryWindow::setFigures(const bill::MonthFigures& figures)
{
    // Stored first, because the fill methods read m_figures and not the argument. Saving as PDF
    // takes its file name from it later.
    m_figures = figures;
    const QString month = figures.scope.isMonth() ? figures.scope.month : QString();
    m_title->setText(month.isEmpty() ? QStringLiteral("進貨摘要　%1").arg(figures.scope.title())
                                     : QStringLiteral("進貨月報　%1").arg(month));
    setWindowTitle(QStringLiteral("進貨月報摘要 - %1").arg(figures.scope.title()));
    m_bills->setText(QString::number(figures.bills));
    m_lines->setText(QString::number(figures.lines));
    m_amt->setText(money(figures.totalAmt));
    m_tax->setText(money(figures.totalTax));
    m_free->setText(money(figures.totalFree));
    m_money->setText(money(figures.totalMoney));
    fillProviders();
    fillCategories();
    fillBiggest();
    fillChart();
    // Nothing is picked in the tables until the clerk picks it.
    for (QTableWidget* t : {m_providers, m_categories, m_biggest})
        t->setCurrentItem(nullptr);
}

// Safe to repeat for new figures: setRowCount drops surplus rows, and setItem deletes the item it
// replaces.
void MonthSummaryWindow::fillProviders()
{
    m_providers->setRowCount(int(m_figures.providers.size()));
    for (int r = 0; r < int(m_figures.providers.size()); ++r) {
        const bill::SummaryGroup& g = m_figures.providers[r];
        m_providers->setItem(r, 0, textItem(g.id));
        m_providers->setItem(r, 1, textItem(g.name));
        m_providers->setItem(r, 2, numberItem(QString::number(g.bills)));
        m_providers->setItem(r, 3, numberItem(money(g.tax)));
        m_providers->setItem(r, 4, numberItem(money(g.amount)));
        // Measured against the month's total money, not against the sum of the rows shown.
        m_providers->setItem(r, 5, numberItem(share(g.amount, m_figures.totalMoney)));
    }
}

void MonthSummaryWindow::fillCategories()
{
    // Despite its name this is a sum of amounts. The categories are measured against their own sum
    // and not the month's total, so 300 and 100 show as 75.0% and 25.0%.
    double lines = 0;
    for (const bill::SummaryGroup& g : m_figures.categories)
        lines += g.amount;
    m_categories->setRowCount(int(m_figures.categories.size()));
    for (int r = 0; r < int(m_figures.categories.size()); ++r) {
        const bill::SummaryGroup& g = m_figures.categories[r];
        // Lines without a category still get a row, under a label of their own.
        m_categories->setItem(r, 0, textItem(g.id.isEmpty() ? QStringLiteral("（未分類）") : g.id));
        m_categories->setItem(r, 1, textItem(g.name));
        m_categories->setItem(r, 2, numberItem(QString::number(g.lines)));
        m_categories->setItem(r, 3, numberItem(money(g.amount)));
        m_categories->setItem(r, 4, numberItem(share(g.amount, lines)));
    }
}

void MonthSummaryWindow::fillBiggest()
{
    m_biggest->setRowCount(int(m_figures.biggest.size()));
    for (int r = 0; r < int(m_figures.biggest.size()); ++r) {
        const bill::SummaryReceipt& b = m_figures.biggest[r];
        m_biggest->setItem(r, 0, textItem(b.billId));
        m_biggest->setItem(r, 1, textItem(b.billDate));
        // A receipt whose provider has no name shows the provider's code instead.
        m_biggest->setItem(r, 2, textItem(b.providerName.isEmpty() ? b.providerId : b.providerName));
        m_biggest->setItem(r, 3, numberItem(money(b.amount)));
    }
}

// Builds a whole new chart for each set of figures and swaps it in at the end, so no series or
// axis of the last month is left over.
void MonthSummaryWindow::fillChart()
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont legend = chart->legend()->font();
    legend.setPointSizeF(legend.pointSizeF() * 0.85);
    chart->legend()->setFont(legend);
    auto* series = new QStackedBarSeries;
    // One bar a day, stacked by provider: the biggest providers each, the others as one.
    const qsizetype named = std::min<qsizetype>(kChartProviders, m_figures.providers.size());
    QList<QBarSet*> sets;
    // Takes the first providers as they come, without sorting, so the figures must list the
    // biggest first. Nine providers give six bar sets and one for the others; four give four and
    // no others.
    for (qsizetype p = 0; p < named; ++p) {
        const bill::SummaryGroup& g = m_figures.providers[p];
        // The legend falls back from the shortened name to the full code, and from there to a
        // label for no provider.
        sets.append(
            new QBarSet(g.name.isEmpty() ? (g.id.isEmpty() ? QStringLiteral("（無廠商）") : g.id) : shortName(g.name)));
    }
    // Null when every provider has a set of its own; the steps below test for that.
    QBarSet* others = m_figures.providers.size() > named ? new QBarSet(QStringLiteral("其他廠商")) : nullptr;
    double highest = 0;
    for (const bill::SummaryDay& d : m_figures.days) {
        // What the named providers leave of the day's amount. A day of 90000 with 50000 and 20000
        // named leaves 20000, drawn as 5, 2 and 2.
        double rest = d.amount;
        for (qsizetype p = 0; p < named; ++p) {
            // A provider without receipts that day gives 0, which is still added: a bar set finds
            // its day by position, so each set needs one value for every day. Skipping one would
            // shift all later days to the left.
            const double v = d.byProvider.value(m_figures.providers[p].id);
            *sets[p] << v / kChartUnit;
            rest -= v;
        }
        if (others)
            *others << std::max(0.0, rest) / kChartUnit;
        highest = std::max(highest, d.amount / kChartUnit);
    }
    // Appended last, so the others lie on top of the named providers in each bar.
    if (others)
        sets.append(others);
    for (QBarSet* s : sets)
        series->append(s);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    // The days by number under their bars, a few of them: thirty-one labels do not fit a bar each.
    auto* x = new QCategoryAxis;
    // Puts each label at its value, under the bar; by default it would stand in the middle of the
    // range between two values.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const qsizetype n = m_figures.days.size();
    // Bars are centred on 0, 1, 2 and so on, so half a unit at each end shows the outer bars
    // whole. 31 days give -0.5 to 30.5, and no days still give a range of width 1.
    x->setRange(-0.5, double(std::max<qsizetype>(n, 1)) - 0.5);
    // The number of days divided by eight, rounded up, so at most eight labels appear: 60 days
    // give a step of 8 and labels at 0, 8 and on to 56. The lower limit of 1 keeps the step from
    // being zero.
    const qsizetype step = std::max<qsizetype>(1, (n + 7) / 8);
    for (qsizetype i = 0; i < n; ++i) {
        const QString& date = m_figures.days[i].date;
        // Cuts the date by position, so it relies on ten characters with the day last: 2024/05/07
        // gives 7 here, and 05/07 where the label needs the month.
        const int day = date.mid(8).toInt();
        // A month labels days 1, 5, 10 and so on by the number of the day, so a month with days
        // missing from the list still shows the right ones.
        const bool labelled = m_figures.scope.isMonth() ? (day == 1 || day % 5 == 0) : i % step == 0;
        if (labelled)
            x->append(m_figures.scope.isMonth() ? QString::number(day) : date.mid(5), double(i));
    }
    QFont small = x->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    x->setLabelsFont(small);
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    // Works only once both the series and the axis have been added to the chart.
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // Leaves a twentieth of headroom over the tallest day: 40 gives 42 before rounding to nice
    // numbers. Without amounts the axis runs to 1, as a range from 0 to 0 has no height.
    y->setRange(0, highest > 0 ? highest * 1.05 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsFont(small);
    // Names the unit that kChartUnit divides by; the two must change together.
    y->setTitleText(QStringLiteral("萬元"));
    y->setTitleFont(small);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // The view gives up its old chart on setChart without deleting it, so it is fetched before the
    // swap and deleted after.
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

// Shared by the PDF and the print preview. The painter ends when this returns, which finishes the
// document on the device.
void MonthSummaryWindow::paintPage(QPagedPaintDevice& device)
{
    // Set before the painter opens, since it decides the area painted below. The margins are in
    // points, the unit QPageLayout takes by default.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12)));
    // The page as the clerk sees it, drawn at three times its size and laid on the paper: a
    // chart drawn straight onto a printer measures its legend anew and drops all but its first
    // entry.
    constexpr int kFineness = 3;
    QImage picture(m_page->size() * kFineness, QImage::Format_ARGB32_Premultiplied);
    // Lets the page render at its normal size onto three times the pixels: 1000 by 600 fills 3000
    // by 1800. Without it the page would cover only the top left ninth of the picture.
    picture.setDevicePixelRatio(kFineness);
    picture.fill(Qt::white);
    // Draws the children but not the page's own background, so the white fill stays behind them.
    m_page->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = painter.viewport();
    // Keeps the proportions: a page of 1000 by 600 on an area of 2000 by 1500 becomes 2000 by
    // 1200, placed at the top left with the rest left blank.
    const QSize size = m_page->size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(area.topLeft(), size), picture);
}

// Asks for a file, paints the page into it and reports a failure. Cancelling ends it without a
// message, and the folder is remembered apart from that of the exports.
void MonthSummaryWindow::saveAsPdf()
{
    if (m_lastPdfFolder.isEmpty())
        m_lastPdfFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A slash in the title would be read as a folder in the path, so 2024/05 becomes 2024-05.
    const QString name =
        QStringLiteral("進貨月報_%1.pdf").arg(m_figures.scope.title().replace(QLatin1Char('/'), QLatin1Char('-')));
    QFileDialog dialog(this, QStringLiteral("存成 PDF"), QDir(m_lastPdfFolder).filePath(name),
                       QStringLiteral("PDF 檔案 (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("儲存位置："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("檔案名稱："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("存檔類型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("儲存"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    m_lastPdfFolder = QFileInfo(path).absolutePath();
    // The whole file or none: a PDF cut short by a full disk opens in no reader.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and the chosen path stays untouched until commit.
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // Lives in this block so that the writer is finished and gone before the file is
        // committed.
        QPdfWriter pdf(&file);
        pdf.setTitle(windowTitle());
        pdf.setCreator(QStringLiteral("寄賣進貨作業"));
        paintPage(pdf);
    }
    // Commit is skipped when the file did not open, and it fails if an earlier write failed.
    // Either way the message below appears.
    written = written && file.commit();
    if (!written)
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("無法寫入檔案「%1」：%2。檔案未建立。")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Declares the printer before the preview, which points to it and so must be destroyed first.
void MonthSummaryWindow::printPage()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("列印預覽 - %1").arg(windowTitle()));
    // The preview asks for its pages again whenever it needs them, so paintPage may run several
    // times and must change nothing in the window.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter* p) { paintPage(*p); });
    preview.exec();
}

}  // namespace tovra
