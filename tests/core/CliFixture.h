#pragma once

#include "base/AppState.h"
#include "base/SysSet.h"
#include "cli/Cli.h"
#include "cli/CliAccountSet.h"
#include "core/TestDb.h"
#include "db/Connection.h"
#include "db/Schema.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace nv::test {

// A command-line test on either engine: a program folder whose SysSet.ini names the
// account set the commands open, as the desktop does (data/<name>.db for the single-user
// edition, the server of [Servercfg] for the network one). target() is that account set.
// Base is EngineTest or a fixture derived from it.
template <class Base = EngineTest>
class CliTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        m_home = std::make_unique<TestHome>();
        cli::setInput(QString());   // never the terminal: a test feeds the lines a user would type
        if (this->isSqlite()) {
            m_account = QStringLiteral("命令测试");
            QString err;
            m_local = Database::openSqlite(m_home->path() + QStringLiteral("data/命令测试.db"), &err, true);
            ASSERT_TRUE(m_local && schema::createAccountSet(*m_local, &err)) << err.toStdString();
            ASSERT_TRUE(SysSet::writeInt("SysSet", "DBType", kEditionSingle));
        } else {
            m_account = this->accountSet().name();
            const PgParams p = postgresAdminParams();
            ASSERT_TRUE(SysSet::writeInt("SysSet", "DBType", kEditionNetwork));
            ASSERT_TRUE(SysSet::writeString("Servercfg", "ServerIP", p.host));
            ASSERT_TRUE(SysSet::writeString("Servercfg", "ServerPort", QString::number(p.port)));
            ASSERT_TRUE(SysSet::writeString("Servercfg", "LoginNetName", p.user));
            setSessionServerPassword(p.password);
        }
    }
    void TearDown() override
    {
        m_local.reset();
        m_home.reset();
        Base::TearDown();
    }
    Database& target() { return m_local ? *m_local : this->db(); }
    int run(QStringList words)
    {
        words << QStringLiteral("--account") << m_account;
        return cli::run(words);
    }
    // Runs the command with standard output going to a file; returns what it printed.
    QByteArray printed(const QStringList& words, int* status)
    {
        QTemporaryFile file;
        EXPECT_TRUE(file.open());
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(file.handle(), STDOUT_FILENO);
        *status = run(words);
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        QFile back(file.fileName());
        EXPECT_TRUE(back.open(QIODevice::ReadOnly));
        return back.readAll();
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_local;
    QString m_account;
};

}
