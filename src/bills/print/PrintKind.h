#pragma once

#include <QList>
#include <QString>

namespace nv {

// The print kinds. A kind picks the template file under Reports/ and says where its
// data comes from: bill kinds read the bill's header row ("主表") and its lines ("从表")
// by bill number; list and report kinds print the page's own grid, whose current row is
// the master and whose rows are the detail.
//
// Values 0 to 34 keep their historic order; btCKDB, btBankDetail and btBankMoney give the
// warehouse transfer, the bank account ledger and the bank balances a report of their own.
enum class TBillType {
    btCKJH, btCKTH, btSXCH, btSXTH, btSPRK, btSPCK, btKCPD, btSRDJ, btZCDJ, btSXSK, btCKFK,
    btNotGet, btNotPay, btSXDetail, btSTDetail, btJHDetail, btTHDetail, btRKDetail, btCKDetail,
    btPDDetail, btSRDetail, btZCDetail, btSKCount, btFKCount, btDayReport, btMonthReport,
    btYearReport, btCustomReport, btInOutReport, btStockView, btFKDetail, btSKDetail, btSpCos,
    btEmpCos, btCusCos,
    btCKDB, btBankDetail, btBankMoney, btSpPriceHistory, btPartnerLedger,
};

inline constexpr int kPrintKindCount = int(TBillType::btPartnerLedger) + 1;

// One row per print kind.
struct PrintKindInfo
{
    TBillType kind;
    QString name;             // "btCKJH": the identifier tests and logs use
    QString templateFile;     // file name below Reports/, e.g. "采购进货.html"
    QString masterDataset;    // the data module's dataset the page prints ("dsQryCKJH1")
    QString title;            // the printed title when the template asks for Title
    QString headerTable;      // bill kinds: the header table read by bill number; else empty
    QString linesSql;         // bill kinds: the lines query, parameter :sCode; else empty
    bool warehouse;           // bill kinds with a warehouse column CKid: the master row also
                              // carries the warehouse's name as CKName
    bool genericFallback;     // list and report kinds: print with the generic template
                              // while Reports/ holds no template of the kind's own
};

// The template every list or report grid can print with: its visible columns, its rows
// and its footer sums.
inline const QString kGenericTemplateFile = QStringLiteral("通用报表.html");

const QList<PrintKindInfo>& printKinds();
const PrintKindInfo& printKindInfo(TBillType kind);
// True for the kinds printed from a bill header and its lines.
bool isBillPrintKind(TBillType kind);

// The template of a kind in Reports/ (the firm's copy below programDir first, then the
// shipped one): the kind's own file when it exists, else the generic template for kinds
// that may use it; empty when there is none.
QString findReportTemplate(TBillType kind, const QString& programDir);
// The template of a kind chosen for a header and lines prepared by a bill entry form:
// only bill kinds have one; empty otherwise or when the file does not exist.
QString findBillTemplate(TBillType kind, const QString& programDir);
// The generic list template, the firm's copy first (the file may be missing).
QString genericTemplateFile(const QString& programDir);
// programDir + "Reports/": where the firm's edited templates are written.
QString reportsFolder(const QString& programDir);

}
