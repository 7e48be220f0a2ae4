#pragma once

#include "base/AppState.h"
#include "base/Prompt.h"
#include "core/TestDb.h"
#include "db/DataModule.h"

#include <QApplication>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace nv::test {

// The file is a PDF with some content.
inline bool isPdf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 1000;
}

// Runs `act` on the first visible top-level window with this object name once it shows
// (inside a modal loop started after this call), then closes it.
inline void whenShown(const QString& objectName, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == objectName) {
                timer->stop();
                timer->deleteLater();
                act(w);
                w->close();
                return;
            }
        }
    });
    timer->start();
}

// Every Qt Test class of the widget suite registers itself with NV_GUI_TEST(Class), or
// with NV_GUI_DB_TEST(Class) to run once per engine; one executable runs them all on the
// offscreen platform. A PostgreSQL run is left out when the test server is not configured,
// and counts as a failure when NORVALE_TEST_REQUIRE_PG=1.
struct GuiTestRegistry
{
    struct Entry
    {
        std::function<QObject*()> make;
        bool needsPostgres = false;
    };
    static QList<Entry>& entries();
    GuiTestRegistry(std::function<QObject*()> f, bool needsPostgres = false)
    {
        entries().append({std::move(f), needsPostgres});
    }
};

// The shared set-up of the widget tests that touch an account set. Call openAccountSet()
// from init() and closeAccountSet() from cleanup(): each test function gets a fresh
// NORVALE_HOME and a fresh account set on the class's engine, the scripted prompt (which
// records every message and gives the queued answers) and the operator admin.
class GuiTest : public QObject
{
    Q_OBJECT
public:
    explicit GuiTest(Engine engine = Engine::Sqlite) : m_engine(engine) { setObjectName(engineName(engine)); }
    Engine engine() const { return m_engine; }

protected:
    void openAccountSet()
    {
        m_home = std::make_unique<TestHome>();
        m_set = std::make_unique<TestAccountSet>(m_engine);
        QVERIFY2(m_set->ok(), qPrintable(m_set->error()));
        auto p = std::make_unique<ScriptedPrompt>();
        m_prompt = p.get();
        m_previousPrompt = Prompt::install(std::move(p));
        appState().CurrentUserCode = QStringLiteral("admin");
        appState().CurrentUserName = QStringLiteral("超级管理员");
    }

    // Hands the account set to a data module, as the start-up sequence does, for the pages
    // and windows that reach it through DataModule::db(); db() follows it there.
    void openDataModule()
    {
        m_dm = std::make_unique<DataModule>();
        m_dm->adopt(std::move(m_set->handle()));
    }

    void closeAccountSet()
    {
        m_dm.reset();
        if (m_previousPrompt)
            Prompt::install(std::move(m_previousPrompt));
        m_prompt = nullptr;
        m_set.reset();
        m_home.reset();
    }

    Database& db() { return m_dm ? DataModule::db() : m_set->db(); }
    TestAccountSet& accountSet() { return *m_set; }
    TestHome& home() { return *m_home; }
    ScriptedPrompt& prompt() { return *m_prompt; }

    // Runs a statement with the values bound to :p0, :p1, ... in order.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        SqlQuery q(db(), sql);
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral(":p%1").arg(i), values[i]);
        QVERIFY2(q.exec(), qPrintable(sql + QStringLiteral(": ") + q.errorText()));
    }

    // The first column of the first row, -1 when there is none.
    qint64 scalar(const QString& sql)
    {
        SqlQuery q(db(), sql);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    }

    // A child widget by object name; a missing one is named in the log.
    template <typename T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        if (!c)
            qWarning("missing %s", qPrintable(name));
        return c;
    }

private:
    Engine m_engine;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestAccountSet> m_set;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<Prompt> m_previousPrompt;
    ScriptedPrompt* m_prompt = nullptr;
};

}

#define NV_GUI_TEST(Class) static nv::test::GuiTestRegistry nvRegister##Class([] { return new Class; });
#define NV_GUI_DB_TEST(Class)                                                                                 \
    static nv::test::GuiTestRegistry nvRegister##Class##Sqlite([] { return new Class(nv::Engine::Sqlite); }); \
    static nv::test::GuiTestRegistry nvRegister##Class##Postgres([] { return new Class(nv::Engine::Postgres); }, true);
