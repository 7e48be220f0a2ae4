#include "core/TestDb.h"

#include "admin/ServerConfig.h"
#include "base/AppState.h"
#include "base/SysSet.h"

using namespace nv;
using namespace nv::test;

namespace {

// The edition switch is the help menu's 升级到网络版 (N3) and 转换到单机版 (N4), one core
// action for the desktop and the command line: an operator without the item's right changes
// nothing, one with it rewrites DBType for the next start.
class EditionSwitchTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_home = std::make_unique<TestHome>();
        ASSERT_TRUE(run(db(), "INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES ('u1', '张三', 1)"));
        ASSERT_TRUE(run(db(), "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                              "SELECT 'u1', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 0 FROM ZlFunModule"));
    }
    void TearDown() override
    {
        m_home.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<TestHome> m_home;
};

TEST_P(EditionSwitchTest, OnlyAnOperatorWithTheMenuItemsRightSwitches)
{
    struct Case
    {
        const char* name;
        int from;
        int to;
        const char* item;
        const char* refusal;
        const char* done;
    };
    const Case cases[] = {
        {"upgrade", kEditionSingle, kEditionNetwork, "N3", "操作员“u1”没有“升级到网络版”的使用权限。",
         "已成功升级到网络版，请重新启动软件。"},
        {"back to single", kEditionNetwork, kEditionSingle, "N4", "操作员“u1”没有“转换到单机版”的使用权限。",
         "已成功转换为单机版，请重新启动软件。"},
    };
    const Actor u1 = Actor::of(QStringLiteral("u1"), QStringLiteral("张三"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SysSet::writeInt("SysSet", "DBType", c.from));
        Outcome n = ServerConfig::switchEdition(db(), u1, c.to);
        EXPECT_EQ(n.status, Outcome::Status::Refused);
        EXPECT_EQ(n.notice.kind, Prompt::Kind::Warning);
        EXPECT_EQ(n.text(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(SysSet::readInt("SysSet", "DBType", 0), c.from);

        ASSERT_TRUE(run(db(), "UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'u1' AND ModuleEnName = :p0",
                        {QString::fromLatin1(c.item)}));
        n = ServerConfig::switchEdition(db(), u1, c.to);
        EXPECT_TRUE(n.ok());
        EXPECT_EQ(n.notice.kind, Prompt::Kind::Info);
        EXPECT_EQ(n.text(), QString::fromUtf8(c.done));
        EXPECT_EQ(SysSet::readInt("SysSet", "DBType", 0), c.to);
    }
}

NV_ON_BOTH_ENGINES(EditionSwitchTest);

}
