#include "gui/GuiTest.h"

#include <QApplication>
#include <memory>

namespace nv::test {
QList<std::function<QObject*()>>& GuiTestRegistry::factories()
{
    static QList<std::function<QObject*()>> f;
    return f;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int failed = 0;
    int passed = 0;
    for (const auto& make : nv::test::GuiTestRegistry::factories()) {
        std::unique_ptr<QObject> t(make());
        if (QTest::qExec(t.get(), argc, argv) == 0)
            ++passed;
        else
            ++failed;
    }
    printf("gui: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
