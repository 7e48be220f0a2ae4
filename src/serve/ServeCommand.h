#pragma once

#include "cli/Cli.h"

#include <QHostAddress>
#include <QString>

namespace nv::serve {

// norvale serve [--listen ADDR:PORT] [--cert FILE --key FILE]
// Serves the account set of SysSet.ini and --account, read-only, to browsers until Ctrl+C or
// SIGTERM. Listens on 127.0.0.1:8080 unless told otherwise; any other address needs a
// certificate and its key, so that passwords never cross the network in clear.
struct ServeOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;
    QString cert;
    QString key;
};

// The options from the command's arguments; false with the message to print.
bool parseServeOptions(cli::Context& ctx, ServeOptions* options, QString* message);

// Opens the connection's session read-only, so that nothing can write through it.
bool makeReadOnly(Database& db, QString* error);

// The command's row for the command table.
cli::Command serveCommandRow();

}
