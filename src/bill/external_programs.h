#pragma once
// The ERP's other programs that the bill window hands work to: the report dialog (Kanto), the
// average-cost recomputation (Pelmar), the barcode labels (Ostrel, after barlist.txt and
// FormHelvin.ini are written), the send check (Valmont), and the companion window that follows
// the current provider through a link item, on the clipboard and on the session bus.
//
// Each program is started detached by its full path in the host folder with an argument
// vector, and only while no window of it is open, so that a second copy never runs over the
// first. A program that cannot be started is named to the clerk; nothing else happens.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "bill/bill_connections.h"
#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "platform/os/link_bus.h"
#include "platform/os/link_item.h"
#include "platform/os/program_start.h"
#include "platform/os/ui_port.h"
#include "platform/os/window_finder.h"

namespace tovra::bill {

class CommandTable;

// One line of barlist.txt, its six fields in the order the label program reads them.
struct BarLabelLine {
    QString barcode;  // the line's prod_barcode
    QString name;  // the line's prod_name
    QString provider;  // the header's PROVIDER_ID
    QString price;  // PRODUCT.SALE_PRICE as plain decimal text, empty when null
    QString shopPrice;  // PRODUCT.PSALE_PRICE, the same
    QString remark;  // the line's REMARK
    bool operator==(const BarLabelLine&) const = default;
};

// A field as barlist.txt can hold it: the file has no quoting, so a comma would split the label
// into seven fields and a line break into two labels. A comma becomes the full-width comma "，"
// (Big5 holds it, and a label reads the same), a CR, an LF or a CR LF pair one blank.
QString barLabelField(const QString& text);

// The number of labels of a line: its base-unit quantity rounded to a whole number with halves
// to the even neighbour (2.5 gives 2, 3.5 gives 4); none for 0 or less.
int labelCount(double baseQuantity);

// A price as the label program reads it: plain decimal text ("120", "12.5"), empty for null.
QString labelPriceText(const QVariant& price);

// barlist.txt's bytes: Big5, one label a line, every line ended by CR LF, no header. Text that
// Big5 cannot hold throws files::EncodingError.
QByteArray barListBytes(const QList<BarLabelLine>& labels);

class ExternalPrograms : public QObject, private RecordSetObserver {
    Q_OBJECT
public:
    static constexpr const char* kReportProgram = "Kanto";
    static constexpr const char* kReportWindowTitle = "TFormKanto";
    static constexpr const char* kLabelProgram = "Ostrel";
    static constexpr const char* kLabelWindow = "TFormHelvin";
    static constexpr const char* kSendCheckProgram = "Valmont";
    static constexpr const char* kSendCheckWindow = "TFormValmont";
    static constexpr const char* kCompanionWindow = "TFormBrisca";

    // formName is the bill window's component name, the report's first argument.
    ExternalPrograms(QString hostFolder, QString formName, BillRecords& records, const BillSettings& settings,
                     BillConnections& connections, Ui& ui, QObject* parent = nullptr);
    ~ExternalPrograms() override;

    // Programs are started and windows looked for through these; by default the real detached
    // start and the window system of this process.
    void setPrograms(ProgramStarter& starter, WindowFinder& windows);
    // How the link item reaches the clipboard; by default the application's clipboard, none
    // without a GUI application.
    void setLinkCopier(std::function<void(const LinkItem&)> copy) { m_copyLink = std::move(copy); }

    // Action1 (Ctrl+P), Action2 (Ctrl+R), N9 ("成本重置") and SpeedButton4 ("回傳確認").
    void registerCommands(CommandTable& commands);

    // ---- the commands ----
    // "列印F2", once its right check passed: the report of the current bill.
    void printReport();
    // Ctrl+R and "成本重置".
    void recomputeCosts();
    // Ctrl+P: the labels of the current bill, only while it is only being viewed. When the list
    // cannot be built (a database error) or written, the clerk is told, barlist.txt and
    // FormHelvin.ini stay as they were and the label program is not started.
    void printLabels();
    // SpeedButton4.
    void sendCheck();

    // ---- the companion feed ----
    // The item the companion links to; its service is the host executable's name. Its provider
    // follows the current header at every change, companion or not, and is published on the
    // session bus when there is one; its text and the clipboard only as the companion asks.
    LinkItem& link() { return m_link; }
    // The item on the session bus; published at construction when this process has a session bus.
    const LinkBus* linkBus() const { return m_bus.get(); }
    // The mouse moved over the top panel bsSkinPanel1: the provider goes to the clipboard
    // whether or not a companion is open, so the clerk can paste it anywhere.
    void bsSkinPanel1MouseMove();
    // A mouse button went down on the close button SpeedButtonN.
    void SpeedButtonNMouseDown();

    // The labels the current bill gives, in the order of its lines; reads PRODUCT for each line.
    // A database error throws db::DbError.
    QList<BarLabelLine> buildLabels();

private:
    // RecordSetObserver, on CDS_Instorage: any change of the current header feeds the companion.
    void currentRowChanged(int) override { headerChanged(); }
    void valueChanged(int row, int, ChangeOrigin) override;
    void rowChanged(int row) override;
    void resetDone() override { headerChanged(); }
    void recordSetDestroyed() override { m_headerGone = true; }

    void headerChanged();
    void followProvider();
    void feedLink(const QString& text);
    QString header(const QString& field) const;
    bool windowOpen(const WindowQuery& q) { return windows().exists(q); }
    // Starts the program; a failure is named to the clerk.
    bool start(const ProgramLaunch& launch);
    void notStarted(const ProgramLaunch& launch);
    void writeLabelFiles(const QList<BarLabelLine>& labels);
    ProgramStarter& starter();
    WindowFinder& windows();

    QString m_hostFolder;
    QString m_formName;
    BillRecords& m_records;
    const BillSettings& m_settings;
    BillConnections& m_connections;
    Ui& m_ui;
    LinkItem m_link;
    std::function<void(const LinkItem&)> m_copyLink;
    std::unique_ptr<LinkBus> m_bus;
    ProgramStarter* m_starter = nullptr;
    WindowFinder* m_windows = nullptr;
    std::unique_ptr<ProgramStarter> m_ownStarter;
    std::unique_ptr<WindowFinder> m_ownWindows;
    bool m_headerGone = false;
};

}  // namespace tovra::bill
