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

// A generated single-user account set in a temporary folder, made once per process
// (NORVALE_BENCH_PG=1: a PostgreSQL database on the test server of scripts/pg instead).
class GeneratedFirm
{
public:
    static GeneratedFirm& instance();
    Database* db() { return m_db.get(); }
    const FirmSize& size() const { return m_size; }
    QString error() const { return m_error; }
    ~GeneratedFirm();

private:
    GeneratedFirm();
    FirmSize m_size;
    QString m_error;
    QString m_folder;
    QString m_pgName;
    std::unique_ptr<Database> m_db;
};

}
