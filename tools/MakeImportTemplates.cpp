// Writes the import templates (Excel/商品资料模板.xlsx, ...) into the folder given, with the
// program's own export code, so that they always match the import's mapping rows. Run by
// the build; nothing binary is kept in the sources.
#include "basedata/ImportTemplates.h"

#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: MakeImportTemplates FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << "\n";
        return 1;
    }
    for (nv::ImportKind k : nv::allImportKinds()) {
        const QString name = folder.filePath(nv::importKindInfo(k).templateFile.section(QLatin1Char('/'), -1));
        QString error;
        if (!nv::writeImportTemplate(k, name, &error)) {
            err << name << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}
