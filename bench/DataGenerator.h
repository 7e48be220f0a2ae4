#pragma once

#include "db/Database.h"

#include <QString>
#include <memory>

namespace nv::bench {

// The size of a generated firm. The full year of a busy firm is
//   5,000 goods, 500 partners, 5 warehouses, 200,000 trade bills with 1,000,000 lines;
// the default is a tenth of the bills for quick runs. NORVALE_BENCH_BILLS overrides the
// number of bills (lines per bill stay at 5 on average).
struct FirmSize
{
    int goods = 5000;
    int partners = 500;
    int warehouses = 5;
    int bills = 20000;
    int linesPerBill = 5;
    int auditedPercent = 90;

    static FirmSize fromEnvironment();
};

// Fills an empty account set (made by the schema code) with master data and trade bills of
// the four kinds spread over one year, most of them audited, and a stock ledger that matches
// the audited bills exactly (so a ledger check finds no difference). Rows go in with
// prepared statements in one transaction; numbers follow the system's scheme.
bool generateFirm(Database& db, const FirmSize& size, QString* error);

// Adds to a firm made by generateFirm the other bills of its year: sales receipts and
// purchase payments settling a quarter of the audited trade bills (the settled amounts of
// the bills follow the audited ones), income and expense vouchers on three bank accounts
// (whose BankMoney follows the audited ones), other stock-in and stock-out bills, warehouse
// transfers and stock counts (the ledger still matches every audited bill exactly), and the
// employees who handled the bills. Numbers per kind: bills / 8 receipts and payments in all,
// bills / 20 of each voucher, bills / 50 of each stock bill, bills / 100 counts.
bool generateOtherBills(Database& db, const FirmSize& size, QString* error);

// A generated single-user account set in a temporary folder, made once per process
// (NORVALE_BENCH_PG=1: a PostgreSQL database on the test server of scripts/pg instead).
class GeneratedFirm
{
public:
    static GeneratedFirm& instance();
    // The same firm with every bill kind (generateOtherBills), for the reports.
    static GeneratedFirm& withAllBills();
    Database* db() { return m_db.get(); }
    const FirmSize& size() const { return m_size; }
    QString error() const { return m_error; }
    ~GeneratedFirm();

private:
    explicit GeneratedFirm(bool allBills = false);
    FirmSize m_size;
    QString m_error;
    QString m_folder;
    QString m_pgName;
    std::unique_ptr<Database> m_db;
};

}
