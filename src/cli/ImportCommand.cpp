// norvale import goods|partners|employees FILE [--sheet NAME] [--class ID] [--state STATE]
//                [--sex SEX] [--map FIELD=COLUMN ...] --as OPERATOR
// Imports one worksheet as the import dialogs do, with the same checks and texts. Columns
// whose titles equal the mapping labels are mapped unless --map says otherwise (FIELD is the
// label or the column name, "FIELD=" maps it to nothing). Exit status 1 with the dialog's
// message, and nothing imported, on any refusal. The operator (default admin) needs the
// right to the list's "导入" button, as on the page; the rows carry his name.
#include "cli/Cli.h"

#include "basedata/Importer.h"
#include "db/DataModule.h"

namespace nv::cli {

namespace {

constexpr const char* kUsage =
    "用法: norvale import goods|partners|employees 文件 [--sheet 工作表] [--class 类别编号] [--state 状态] "
    "[--sex 性别] [--map 字段=列 …] --as 操作员";

}

int importCommand(Context& ctx)
{
    const QString sheetName = ctx.takeOption(QStringLiteral("--sheet"));
    const QString classId = ctx.takeOption(QStringLiteral("--class"));
    const QString state = ctx.takeOption(QStringLiteral("--state"));
    const QString sex = ctx.takeOption(QStringLiteral("--sex"));
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    QStringList maps;
    while (ctx.args.contains(QStringLiteral("--map"))) {
        const int at = int(ctx.args.indexOf(QStringLiteral("--map")));
        if (at + 1 >= ctx.args.size()) {
            ctx.err << kUsage << "\n";
            return 2;
        }
        maps.append(ctx.takeOption(QStringLiteral("--map")));
    }
    ImportKind kind;
    if (ctx.args.size() != 2 || !importKindForCommand(ctx.args[0], &kind) || ctx.args[1].startsWith(QLatin1String("--"))) {
        ctx.err << kUsage << "\n";
        return 2;
    }
    const ImportKindInfo& info = importKindInfo(kind);

    QString error;
    const auto book = ImportWorkbook::read(ctx.args[1], &error);
    if (!book) {
        ctx.err << kImportOpenFailedText << error << "\n";
        return 1;
    }
    const ImportSheet* sheet = sheetName.isEmpty() ? &book->sheets().first() : book->sheet(sheetName.trimmed());
    if (!sheet) {
        ctx.err << QStringLiteral("文件中没有工作表“%1”。可选的工作表：%2").arg(sheetName, book->sheetNames().join(QStringLiteral("、")))
                << "\n";
        return 1;
    }

    ImportOptions options;
    options.mapping = Importer::defaultMapping(info, *sheet);
    for (const QString& m : maps) {
        const int eq = int(m.indexOf(QLatin1Char('=')));
        const ImportField* f = eq > 0 ? findImportField(info, m.left(eq)) : nullptr;
        if (!f) {
            QStringList labels;
            for (const auto& field : info.fields)
                labels.append(field.label);
            ctx.err << QStringLiteral("--map %1：字段应为 %2 之一。").arg(m, labels.join(QStringLiteral("、"))) << "\n";
            return 2;
        }
        options.mapping.insert(f->column, m.mid(eq + 1).trimmed());
    }
    for (const auto& c : info.choices) {
        QString v = c.isClass ? classId : c.column.endsWith(QLatin1String("Sex")) ? sex : state;
        options.choices.insert(c.column, v.trimmed().isEmpty() ? c.preset : v.trimmed());
    }

    DataModule dm;
    Actor actor;
    if (const int status = openAccountSetAs(ctx, dm, who, &actor, kindInfo(info.master).moduleKey, kImportControl);
        status != ExitOk)
        return status;
    const ImportResult r = Importer(DataModule::db(), kind, actor).run(*sheet, options);
    if (!r.ok()) {
        ctx.err << r.message << "\n";
        return exitStatusOf(r.toOutcome());
    }
    ctx.out << r.summary() << "\n";
    return 0;
}

}
