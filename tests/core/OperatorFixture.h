#pragma once

#include "base/PasswordHash.h"
#include "base/AppState.h"
#include "base/Prompt.h"
#include "core/TestDb.h"

#include <gtest/gtest.h>

namespace nv::test {

// A small operator fixture on a fresh account set of either engine (the template's
// operators and catalogue replaced by these):
//   admin  "超级管理员"  no password stored (the template's state)
//   u1     "张三"        password "pw1", question "我的生日是多少", answer "Answer One"
//   u2     "李四"        disabled, password "pw2"
// and a catalogue of six modules: two menus with their pages' buttons, one of which
// (mmCKJH) sits under the menu mmBase.
class OperatorTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        resetAppState();
        auto prompt = std::make_unique<ScriptedPrompt>();
        m_prompt = prompt.get();
        m_oldPrompt = Prompt::install(std::move(prompt));

        for (const char* sql : {"DELETE FROM ZlUserInfo", "DELETE FROM ZlUserModule", "DELETE FROM ZlFunModule"})
            ASSERT_TRUE(db().exec(QString::fromLatin1(sql)));
        for (const Module& m : catalogue()) {
            SqlQuery q(db(), QStringLiteral("INSERT INTO ZlFunModule(MainKey, UpKey, ModuleEnName, ModuleChName, IfForm) "
                                            "VALUES(:k, :u, :e, :c, :f)"));
            q.bindInt(QStringLiteral(":k"), m.key).bindInt(QStringLiteral(":u"), m.up)
                .bindText(QStringLiteral(":e"), m.en).bindText(QStringLiteral(":c"), m.ch).bindInt(QStringLiteral(":f"), m.form);
            ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
        }
        addOperator(QStringLiteral("admin"), QStringLiteral("超级管理员"), QString(), 1, {}, {}, 1);
        addOperator(QStringLiteral("u1"), QStringLiteral("张三"), hashOf("pw1"), 1, QStringLiteral("我的生日是多少"),
                    hashOf("answer one"), 0);
        addOperator(QStringLiteral("u2"), QStringLiteral("李四"), hashOf("pw2"), 0, {}, {}, 0);
    }

    void TearDown() override
    {
        if (m_oldPrompt)
            Prompt::install(std::move(m_oldPrompt));
        resetAppState();
        EngineTest::TearDown();
    }

    struct Module { int key; int up; QString en; QString ch; int form; };
    static const QList<Module>& catalogue()
    {
        static const QList<Module> c = {
            {1, 0, QStringLiteral("mmBase"), QStringLiteral("业务管理"), 1},
            {2, 1, QStringLiteral("mmCKJH"), QStringLiteral("采购入库单管理"), 1},
            {3, 2, QStringLiteral("btnAdd"), QStringLiteral("新建"), 0},
            {4, 2, QStringLiteral("btnDel"), QStringLiteral("删除"), 0},
            {5, 0, QStringLiteral("mmOperMan"), QStringLiteral("系统操作员管理"), 1},
            {6, 5, QStringLiteral("btnAdd"), QStringLiteral("新建用户"), 0},
        };
        return c;
    }

    // Hashes are slow on purpose; each distinct secret is hashed once per run.
    static QString hashOf(const char* secret)
    {
        static QHash<QString, QString> cache;
        const QString s = QString::fromUtf8(secret);
        if (!cache.contains(s))
            cache.insert(s, PasswordHash::hash(s));
        return cache.value(s);
    }

    void addOperator(const QString& code, const QString& name, const QString& pwd, int state, const QString& question,
                     const QString& answer, int canPop)
    {
        SqlQuery q(db(), QStringLiteral("INSERT INTO ZlUserInfo(UserCode, UserName, UserPassWord, UseState, UserWenTi, UserDaan) "
                                        "VALUES(:c, :n, :p, :s, :q, :a)"));
        q.bindText(QStringLiteral(":c"), code).bindText(QStringLiteral(":n"), name).bindText(QStringLiteral(":p"), pwd)
            .bindInt(QStringLiteral(":s"), state).bindText(QStringLiteral(":q"), question).bindText(QStringLiteral(":a"), answer);
        ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
        SqlQuery r(db(), QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                        "SELECT :c, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, :p FROM ZlFunModule"));
        r.bindText(QStringLiteral(":c"), code).bindInt(QStringLiteral(":p"), canPop);
        ASSERT_TRUE(r.exec()) << r.errorText().toStdString();
    }

    void logInAs(const QString& code) { appState().CurrentUserCode = code; }
    static Actor actor(const QString& code) { return Actor::of(code, code); }
    static Actor admin() { return actor(QStringLiteral("admin")); }

    QString stored(const QString& code, const QString& column)
    {
        SqlQuery q(db(), QStringLiteral("SELECT %1 FROM ZlUserInfo WHERE UserCode=:c").arg(column));
        q.bindText(QStringLiteral(":c"), code);
        if (!q.exec() || !q.next())
            return QStringLiteral("<none>");
        return q.value(column).toString();
    }

    qint64 count(const QString& sql, const QString& code)
    {
        SqlQuery q(db(), sql);
        q.bindText(QStringLiteral(":c"), code);
        if (!q.exec() || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }

    ScriptedPrompt& prompt() { return *m_prompt; }

private:
    ScriptedPrompt* m_prompt = nullptr;
    std::unique_ptr<Prompt> m_oldPrompt;
};

}
