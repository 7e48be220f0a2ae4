#include "gui/GuiTest.h"

#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/MenuRegistry.h"
#include "basedata/ImportTemplates.h"
#include "basedata/ui/ImportDialog.h"
#include "basedata/ui/MasterDialog.h"
#include "basedata/ui/MasterListPage.h"
#include "basedata/ui/Pickers.h"
#include "core/TestDb.h"
#include "framework/SqlListModel.h"
#include "framework/ui/ClassTree.h"
#include "framework/ui/QueryPage.h"
#include "framework/ui/PickList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace nv {

class MasterPagesTest : public test::GuiTest
{
    Q_OBJECT

    ScriptedPrompt* m_prompt = nullptr;
    int m_tools = 0, m_parts = 0;
    std::function<bool(const QUrl&)> m_savedOpener = desktopOpener();

public:
    using GuiTest::GuiTest;

private:
    int lastId(const QString& table, const QString& column)
    {
        SqlQuery q(db(), QStringLiteral("SELECT MAX(%1) AS m FROM %2").arg(column, table));
        return q.exec() && q.next() ? int(q.intValue(QStringLiteral("m"))) : 0;
    }

    QStringList codes(SqlListModel* m, const QString& field)
    {
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->rawValue(i, field).toString().trimmed();
        return r;
    }

    void addGoods(const QString& code, const QString& name, int cls, const QString& state = QStringLiteral("启用"))
    {
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, ClassID, SpState) VALUES (:p0, :p1, 'M6', :p2, :p3)"),
             {code, name, cls, state});
    }

private slots:
    void init()
    {
        openAccountSet();
        m_prompt = &prompt();
        exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '工具')"));
        m_tools = lastId(QStringLiteral("ZlSpClass"), QStringLiteral("MainID"));
        exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (:p0, '配件')"), {m_tools});
        m_parts = lastId(QStringLiteral("ZlSpClass"), QStringLiteral("MainID"));
        addGoods(QStringLiteral("A1"), QStringLiteral("50%折扣"), m_tools);
        addGoods(QStringLiteral("XA12"), QStringLiteral("扳手"), m_parts);
        addGoods(QStringLiteral("OLD"), QStringLiteral("旧扳手"), m_parts, QStringLiteral("停用"));
    }

    void cleanup()
    {
        MasterListPage::setDialogHook({});
        ImportDialog::setRunHook({});
        desktopOpener() = m_savedOpener;
        PickerDialog::setAddHook({});
        closeAccountSet();
    }

    // The tree shows everything at the root and one class exactly; a search replaces it;
    // containment is literal and exact finds only the whole code.
    void goodsListFiltersByTreeAndSearch()
    {
        MasterListPage page(db(), MasterKind::Goods);
        page.showPage();
        QCOMPARE(page.objectName(), QStringLiteral("TfrmZlSp"));
        QCOMPARE(page.tvClass()->currentItem()->text(0), QStringLiteral("所有类别"));
        QCOMPARE(codes(page.model(), "SpCode"), (QStringList{"A1", "OLD", "XA12"}));
        QVERIFY(page.grid()->view()->isColumnHidden(page.model()->columnOf("ClassID")));
        page.tvClass()->setCurrentItem(page.tvClass()->topLevelItem(0)->child(0));   // 工具, not its sub-class
        QCOMPARE(codes(page.model(), "SpCode"), QStringList{"A1"});

        page.runSearch();
        QCOMPARE(m_prompt->lastText(), kChooseSearchFieldText);
        page.cbbField()->showPopup();
        page.cbbField()->hidePopup();
        struct Case { QString field; QString key; bool exact; QStringList expected; };
        const QList<Case> cases = {{"商品名称", "50%", false, {"A1"}},
                                   {"编码", "A1", true, {"A1"}},
                                   {"编码", "A1", false, {"A1", "XA12"}},
                                   {"编码", "", true, {"A1", "OLD", "XA12"}}};
        for (const Case& c : cases) {
            page.cbbField()->setCurrentIndex(page.cbbField()->findText(c.field));
            page.edtKey()->setText(c.key);
            page.cbxLike()->setChecked(c.exact);
            page.runSearch();
            QCOMPARE(codes(page.model(), "SpCode"), c.expected);
        }
    }

    void invalidDateSearchWarnsAndKeepsTheList()
    {
        exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpInDate) VALUES ('E1', '王五', '2011-01-01')"));
        MasterListPage page(db(), MasterKind::Employee);
        page.showPage();
        page.cbbField()->showPopup();
        page.cbbField()->hidePopup();
        page.cbbField()->setCurrentIndex(page.cbbField()->findText(QStringLiteral("入职日期")));
        page.edtKey()->setText(QStringLiteral("2011-13-01"));
        page.runSearch();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
        QCOMPARE(page.model()->rowCount(), 1);
        page.edtKey()->setText(QStringLiteral("2011-01-02"));
        page.runSearch();
        QCOMPARE(page.model()->rowCount(), 0);
    }

    // Menu items and shortcuts act only while their button is enabled and shown; the
    // empty-list guards name the table.
    void buttonsGuardTheirMenuItems()
    {
        MasterListPage page(db(), MasterKind::FeeItem);
        page.showPage();
        QVERIFY(ManagerPage::isButtonShown(page.button("btnRefresh")));
        QVERIFY(!ManagerPage::isButtonShown(page.button("btnPrint")));
        page.menuAction("btnMod")->trigger();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("当前没有费用项目记录。"));
        page.menuAction("btnDel")->trigger();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("当前没有费用项目类别记录。"));
        m_prompt->clear();
        page.button("btnMod")->setEnabled(false);   // as operator rights do
        page.menuAction("btnMod")->trigger();
        QVERIFY(m_prompt->shown.isEmpty());

    }

    // "导入" of the goods list opens its import dialog: the shipped template opens, loads,
    // maps by its titles and imports in one go; the list shows the rows when it closes.
    void goodsImportFromTheTemplate()
    {
        const QString tmpl = appState().ProgramDir + importKindInfo(ImportKind::Goods).templateFile;
        QString err;
        QVERIFY2(writeImportTemplate(ImportKind::Goods, tmpl, &err), qPrintable(err));
        const QString junk = appState().ProgramDir + QStringLiteral("junk.xlsx");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();

        MasterListPage goods(db(), MasterKind::Goods);
        goods.showPage();
        QCOMPARE(goods.button("btnPrint")->text(), QStringLiteral("导入"));
        QString opened;
        desktopOpener() = [&](const QUrl& url) {
            opened = url.toLocalFile();
            return true;
        };
        int runs = 0;
        ImportDialog::setRunHook([&](ImportDialog* d) {
            ++runs;
            QCOMPARE(d->objectName(), QStringLiteral("TfrmExcelToSp"));
            QCOMPARE(d->windowTitle(), QStringLiteral("商品资料导入"));
            child<QPushButton>(d, "btnHelp")->click();
            QCOMPARE(m_prompt->lastText().split('\n').size(), 4);
            child<QPushButton>(d, "btnTemplate")->click();
            QCOMPARE(opened, tmpl);

            m_prompt->fileAnswers << junk;
            child<QPushButton>(d, "btnOpenFile")->click();
            QVERIFY(m_prompt->lastText().startsWith(kImportOpenFailedText));
            QCOMPARE(m_prompt->lastCaption(), kCaptionError);

            m_prompt->fileAnswers << tmpl;
            child<QPushButton>(d, "btnOpenFile")->click();
            QCOMPARE(d->sheetBox()->currentText(), QStringLiteral("商品资料模板"));
            QCOMPARE(d->preview()->model()->rowCount(), 2);
            QCOMPARE(d->pickList("cbbSpCode")->currentText(), QStringLiteral("商品编码"));
            QCOMPARE(d->pickList("cbbSpState")->currentText(), QStringLiteral("启用"));

            child<QPushButton>(d, "btnImport")->click();
            QCOMPARE(m_prompt->lastText(), QStringLiteral("请选择商品类别，如果没有商品类别请在商品资料中新增。"));
            PickList* cls = d->pickList("cbbSpClass");
            cls->hidePopup();
            cls->setCurrentIndex(cls->findText(QString::number(m_parts) + QStringLiteral(")配件")));
            // The template's own example rows are not imported, and the user is told so.
            child<QPushButton>(d, "btnImport")->click();
            QCOMPARE(m_prompt->lastText(), QStringLiteral("导入商品资料成功。共导入 0 行。模板中的示例行（2 行）没有导入。"));
            QCOMPARE(d->result(), int(QDialog::Accepted));
        });
        goods.button("btnPrint")->click();
        QCOMPARE(runs, 1);
        QCOMPARE(codes(goods.model(), "SpCode"), (QStringList{"A1", "OLD", "XA12"}));
    }

    // Add keeps the dialog open and ready for the next record; edit closes; view locks all
    // but "关闭(&C)"; failed checks focus their control.
    void dialogModesAndSaveFlow()
    {
        MasterDialog dlg(db(), MasterKind::Goods);
        dlg.prepareAdd();
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("新增记录"));
        auto* code = child<QLineEdit>(&dlg, "edtCode");
        code->setText(QStringLiteral("N'1"));
        child<QLineEdit>(&dlg, "edtName")->setText(QStringLiteral("新品"));
        child<PickList>(&dlg, "edtKg")->setCurrentValue(QStringLiteral("M8"));
        dlg.btnSave()->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("该商品所属分类不能为空，请检查是否添加了商品分类信息。"));
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(&dlg, "edtClass"));
        dlg.setClass(m_tools, QString::number(m_tools) + QStringLiteral(")工具"));
        dlg.btnSave()->click();
        QCOMPARE(m_prompt->lastText(), kSavedContinueText);
        QVERIFY(code->text().isEmpty());
        QVERIFY(!dlg.btnAdd()->isEnabled());
        QCOMPARE(child<QLineEdit>(&dlg, "edtPrices")->text(), QString());
        QCOMPARE(child<PickList>(&dlg, "cbbState")->currentText(), QStringLiteral("启用"));

        MasterDialog edit(db(), MasterKind::Goods);
        QVERIFY(edit.prepareEdit(QStringLiteral("N'1")));
        QVERIFY(!child<QLineEdit>(&edit, "edtCode")->isEnabled());
        QVERIFY(!edit.btnAdd()->isEnabled());
        QCOMPARE(child<QLineEdit>(&edit, "edtClass")->text(), QString::number(m_tools) + QStringLiteral(")工具"));
        QCOMPARE(child<QLineEdit>(&edit, "edtPrices")->text(), QStringLiteral("0"));
        child<PickList>(&edit, "cbbState")->setCurrentValue(QStringLiteral("停用"));
        m_prompt->yesNoAnswers = {false};
        edit.btnSave()->click();
        QVERIFY(!edit.isHidden() || edit.result() == 0);
        QCOMPARE(m_prompt->lastCaption(), kCaptionQuestion);
        m_prompt->yesNoAnswers = {true};
        edit.btnSave()->click();
        QCOMPARE(m_prompt->lastText(), kSavedClosingText);
        SqlQuery q(db(), QStringLiteral("SELECT SpState FROM ZlSpInfo WHERE SpCode = 'N''1'"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.text("SpState"), QStringLiteral("停用"));

        MasterDialog view(db(), MasterKind::Goods);
        QVERIFY(view.prepareView(QStringLiteral("A1")));
        QVERIFY(!view.btnSave()->isEnabled());
        QVERIFY(!child<QLineEdit>(&view, "edtName")->isEnabled());
        QVERIFY(view.btnClose()->isEnabled());

        // Warehouses may be renamed in edit mode; the bank dialog starts on the account name.
        MasterDialog bank(db(), MasterKind::Bank);
        bank.prepareAdd();
        bank.show();
        QCOMPARE(bank.focusWidget(), child<QLineEdit>(&bank, "edtName"));
    }

    // The dialog says what the save demands of each field, in the texts of its checks.
    void fieldsSayWhatTheSaveDemands()
    {
        MasterDialog ck(db(), MasterKind::Warehouse);
        ck.prepareAdd();
        struct Case { const char* control; const char* tip; const char* placeholder; };
        const Case cases[] = {
            {"edtCode", "仓库名称不能为空。\n系统已存在相同的仓库名称，请重新录入一个。", "必填"},
            {"edtCKMan", "仓库管理员不能为空。", "必填"},
            {"edtLinkMan", "联系人不能为空。", "必填"},
            {"edtPhone", "", ""},
        };
        for (const Case& c : cases) {
            auto* e = child<QLineEdit>(&ck, c.control);
            QCOMPARE(e->toolTip(), QString::fromUtf8(c.tip));
            QCOMPARE(e->placeholderText(), QString::fromUtf8(c.placeholder));
        }
    }

    // Input typed but refused ("不能为空") is not thrown away by 新增, 关闭 or Esc without a
    // question that starts on 否; untouched or loaded records close without one.
    void typedInputIsDiscardedOnlyWhenConfirmed()
    {
        MasterDialog ck(db(), MasterKind::Warehouse);
        ck.prepareAdd();
        ck.show();
        auto* ckCode = child<QLineEdit>(&ck, "edtCode");
        ckCode->setText(QStringLiteral("主仓"));
        ck.btnSave()->click();
        QVERIFY(m_prompt->lastText().contains(QStringLiteral("不能为空")));
        QVERIFY(ck.btnAdd()->isEnabled());
        m_prompt->yesNoAnswers = {false};
        ck.btnAdd()->click();
        QCOMPARE(m_prompt->lastText(), kDiscardInputQuestion);
        QVERIFY(m_prompt->shown.last().defaultNo);
        QCOMPARE(ckCode->text(), QStringLiteral("主仓"));
        m_prompt->yesNoAnswers = {true};
        ck.btnAdd()->click();
        QVERIFY(ckCode->text().isEmpty());
        m_prompt->clear();
        ck.btnClose()->click();
        QVERIFY(m_prompt->shown.isEmpty());
        QVERIFY(!ck.isVisible());

        MasterDialog goods(db(), MasterKind::Goods);
        goods.prepareAdd();
        goods.show();
        child<QLineEdit>(&goods, "edtName")->setText(QStringLiteral("新品"));
        goods.btnSave()->click();
        QVERIFY(m_prompt->lastText().contains(QStringLiteral("不能为空")));
        m_prompt->yesNoAnswers = {false, false};
        goods.btnClose()->click();
        QCOMPARE(m_prompt->lastText(), kDiscardInputQuestion);
        QVERIFY(goods.isVisible());
        QTest::keyClick(&goods, Qt::Key_Escape);
        QVERIFY(goods.isVisible());
        QCOMPARE(child<QLineEdit>(&goods, "edtName")->text(), QStringLiteral("新品"));
        m_prompt->yesNoAnswers = {true};
        goods.btnClose()->click();
        QVERIFY(!goods.isVisible());

        for (bool view : {false, true}) {
            MasterDialog loaded(db(), MasterKind::Goods);
            QVERIFY(view ? loaded.prepareView(QStringLiteral("A1")) : loaded.prepareEdit(QStringLiteral("A1")));
            loaded.show();
            m_prompt->clear();
            loaded.btnClose()->click();
            QVERIFY2(m_prompt->shown.isEmpty(), qPrintable(m_prompt->lastText()));
            QVERIFY(!loaded.isVisible());
        }
    }

    // A mnemonic never types its letter into the focused field: not while its button is
    // greyed (新增 after a save or a new record, where "E02" became "aE02"), not for a letter
    // no control has, and an enabled button still acts on it. Every master dialog.
    void shortcutsNeverTypeIntoAField()
    {
        for (int k = 0; k < kMasterKindCount; ++k) {
            const auto kind = MasterKind(k);
            MasterDialog dlg(db(), kind);
            dlg.prepareAdd();
            dlg.show();
            dlg.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            auto* edit = qobject_cast<QLineEdit*>(dlg.focusWidget());
            if (!edit || edit->isReadOnly()) {
                for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
                    if (e->isEnabled() && !e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget())) {
                        edit = e;
                        break;
                    }
            }
            QVERIFY2(edit, qPrintable(dlg.objectName()));
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("E02"));

            // 新增 enabled: Alt+A asks before dropping the typed code; 否 keeps it as typed.
            m_prompt->clear();
            m_prompt->yesNoAnswers = {false};
            QTest::keyClick(edit, Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY2(!m_prompt->shown.isEmpty(), qPrintable(dlg.objectName()));
            QCOMPARE(m_prompt->lastText(), kDiscardInputQuestion);
            QCOMPARE(edit->text(), QStringLiteral("E02"));

            m_prompt->yesNoAnswers = {true};
            dlg.newRecord();   // 是: a new record, 新增 greyed
            QVERIFY(!dlg.btnAdd()->isEnabled());
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("E02"));
            for (const Qt::Key key : {Qt::Key_A, Qt::Key_X, Qt::Key_Q}) {
                QTest::keyClick(edit, key, Qt::AltModifier);
                QCOMPARE(edit->text(), QStringLiteral("E02"));
            }
            m_prompt->yesNoAnswers = {true};
            dlg.reject();
        }
    }

    // Delete: the in-use refusal, the question, and the row gone from the list.
    void deleteAsksAndRefusesRowsInUse()
    {
        exec(QStringLiteral("INSERT INTO KCPD_2 (BillCode, SH, SpCode) VALUES ('PD.1', 1, 'A1')"));
        MasterListPage page(db(), MasterKind::Goods);
        page.showPage();
        page.setCurrentRow(0);   // A1
        page.button("btnDel")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。"));
        page.setCurrentRow(2);   // XA12
        m_prompt->yesNoAnswers = {true};
        page.button("btnDel")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("删除成功。"));
        QCOMPARE(codes(page.model(), "SpCode"), (QStringList{"A1", "OLD"}));
    }

    // Adding through the list shows the new row at once, selected.
    void addFromListShowsTheNewRow()
    {
        MasterListPage page(db(), MasterKind::Warehouse);
        page.showPage();
        MasterListPage::setDialogHook([](MasterDialog* d) {
            d->findChild<QLineEdit*>("edtCode")->setText(QStringLiteral("主仓"));
            d->findChild<QLineEdit*>("edtCKMan")->setText(QStringLiteral("李四"));
            d->findChild<QLineEdit*>("edtLinkMan")->setText(QStringLiteral("王五"));
            d->btnSave()->click();
        });
        page.button("btnAdd")->click();
        QCOMPARE(codes(page.model(), "CKName"), QStringList{"主仓"});
        QCOMPARE(page.currentRow(), 0);
    }

    // A new goods item starts in the class chosen in the tree, keeps the class for the next
    // item after a save, and ">>" is reached by Tab.
    void goodsDialogProposesAndKeepsTheClass()
    {
        MasterListPage page(db(), MasterKind::Goods);
        page.showPage();
        page.tvClass()->setCurrentItem(page.tvClass()->topLevelItem(0)->child(0));   // 工具
        QString proposed, kept, codeAfter;
        bool classButtonTakesFocus = false;
        MasterListPage::setDialogHook([&](MasterDialog* d) {
            proposed = d->findChild<QLineEdit*>("edtClass")->text();
            classButtonTakesFocus = d->findChild<QToolButton*>("btnClass")->focusPolicy() & Qt::TabFocus;
            d->findChild<QLineEdit*>("edtCode")->setText(QStringLiteral("N1"));
            d->findChild<QLineEdit*>("edtName")->setText(QStringLiteral("钳子"));
            d->findChild<PickList*>("edtKg")->setCurrentValue(QStringLiteral("M6"));
            d->btnSave()->click();
            kept = d->findChild<QLineEdit*>("edtClass")->text();
            codeAfter = d->findChild<QLineEdit*>("edtCode")->text();
        });
        page.button("btnAdd")->click();
        QVERIFY2(proposed.contains(QStringLiteral("工具")), qPrintable(proposed));
        QCOMPARE(kept, proposed);
        QVERIFY(codeAfter.isEmpty());
        QVERIFY(classButtonTakesFocus);
        QCOMPARE(scalar(QStringLiteral("SELECT ClassID FROM ZlSpInfo WHERE SpCode = 'N1'")), qint64(m_tools));
    }

    // Export: the exists test is on the final name; the file is a readable workbook.
    void exportWritesXlsxAndNeverOverwrites()
    {
        MasterListPage page(db(), MasterKind::Goods);
        page.showPage();
        QString opened;
        desktopOpener() = [&](const QUrl& url) {
            opened = url.toLocalFile();
            return true;
        };
        const QString base = home().path() + QStringLiteral("report");
        m_prompt->fileAnswers = {base};
        m_prompt->yesNoAnswers = {true};
        page.button("btnExcel")->click();
        QCOMPARE(m_prompt->lastText(), kExportOpenQuestion);
        QCOMPARE(opened, base + QStringLiteral(".xlsx"));
        QFile f(opened);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(2), QByteArray("PK"));
        const qint64 size = f.size();
        f.close();
        m_prompt->fileAnswers = {base};
        page.button("btnExcel")->click();
        QCOMPARE(m_prompt->lastText(), kExportExistsText);
        QCOMPARE(QFile(opened).size(), size);

        // A desktop with no program for the file type: the user learns where the file is.
        desktopOpener() = [](const QUrl&) { return false; };
        m_prompt->fileAnswers = {base + QStringLiteral("2")};
        m_prompt->yesNoAnswers = {true};
        page.button("btnExcel")->click();
        QVERIFY(m_prompt->lastText().contains(QStringLiteral("默认程序")));
        QVERIFY(m_prompt->lastText().contains(QDir::toNativeSeparators(base + QStringLiteral("2.xlsx"))));

        QueryPlainPage query;
        query.button("btnExcel")->click();
        QCOMPARE(m_prompt->lastText(), kExportNoDataText);
        query.button("btnPrint")->click();
        QCOMPARE(m_prompt->lastText(), kNothingToPrintText);
    }

    void classPageRefusalsAndInserts()
    {
        ClassPage page(db(), "ZlSpClass", "ZlSpInfo", "TfrmZlSpInfoClass", "商品资料分类管理", "mmSpClass");
        page.ReloadClasses();
        page.button("btnAdd")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("当前选中的已是顶级分类…请新增下级分类"));
        m_prompt->inputAnswers = {QStringLiteral("五金'件")};
        page.button("btnAddSub")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("保存成功。"));
        QCOMPARE(page.tree()->topLevelItem(0)->childCount(), 2);
        QVERIFY(isRootNode(page.tree()->currentItem()));
        page.tree()->setCurrentItem(page.tree()->topLevelItem(0)->child(0));   // 工具 has 配件 under it
        m_prompt->yesNoAnswers = {true};
        page.button("btnDel")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("该类别下有子类，请删除子类再删除该类别。"));

        ClassSelectDialog chooser(db());
        chooser.load("ZlSpClass");
        chooser.choose();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("顶级分类不能选择。"));
        chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(0)->child(0));
        chooser.choose();
        QCOMPARE(chooser.GetClass(), QString::number(m_tools) + QStringLiteral(")工具"));
    }

    // An inactive goods item is listed under the tree but not found by a keyword; the
    // partner picker hands back code)name; leaving by the return button gives nothing.
    void pickersListSearchAndChoose()
    {
        GoodsPicker goods(db());
        goods.load();
        QCOMPARE(goods.model()->rowCount(), 3);
        goods.cbbField()->setCurrentIndex(1);   // 商品名称
        goods.edtKey()->setText(QStringLiteral("扳手"));
        goods.search();
        QCOMPARE(codes(goods.model(), "SpCode"), QStringList{"XA12"});
        goods.choose();
        QCOMPARE(goods.GetSpCode(), QStringLiteral("XA12"));

        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('C1', '华东''商行', '启用', 0)"));
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('C2', '停业', '停用', 0)"));
        PartnerPicker partners(db());
        partners.load();
        QCOMPARE(codes(partners.model(), "CusCode"), QStringList{"C1"});
        partners.choose();
        QCOMPARE(partners.GetCusCode(), QStringLiteral("C1)华东'商行"));

        EmployeePicker emp(db());
        emp.load();
        emp.choose();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("没有经手人信息。"));
        emp.giveBack();
        QVERIFY(emp.GetEmpCode().isEmpty());
        emp.search();
        QCOMPARE(m_prompt->lastText(), kPickerChooseFieldText);
    }
};

NV_GUI_DB_TEST(MasterPagesTest)

}

#include "MasterPagesTest.moc"
