#include "gui/GuiTest.h"

#include <QApplication>
#include <memory>

namespace nv::test {
QList<GuiTestRegistry::Entry>& GuiTestRegistry::entries()
{
    static QList<Entry> e;
    return e;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int failed = 0;
    int passed = 0;
    // NV_GUI_ONLY=SmokeTest runs the classes whose name contains the text.
    const QString only = qEnvironmentVariable("NV_GUI_ONLY");
    for (const auto& entry : nv::test::GuiTestRegistry::entries()) {
        if (entry.needsPostgres && !nv::test::postgresAvailable()) {
            if (nv::test::postgresRequired()) {
                printf("gui: PostgreSQL run required but the test server is not configured\n");
                ++failed;
            }
            continue;
        }
        std::unique_ptr<QObject> t(entry.make());
        if (!only.isEmpty() && !QString::fromLatin1(t->metaObject()->className()).contains(only))
            continue;
        if (QTest::qExec(t.get(), argc, argv) == 0)
            ++passed;
        else
            ++failed;
    }
    printf("gui: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
