#include "app/ui/Desktop.h"
#include "base/Paths.h"
#include "cli/Cli.h"
#include "serve/ServeCommand.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (nv::cli::isCliInvocation(args)) {
        QCoreApplication app(argc, argv);
        nv::setApplicationIdentity();
        nv::cli::addCommand(nv::serve::serveCommandRow());
        return nv::cli::run(args);
    }
    nv::cli::applyDesktopHome(args);
    return nv::runDesktop(argc, argv);
}
