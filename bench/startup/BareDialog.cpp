// The yardstick of the start-up bench: the least a Qt program does to show a dialog with
// the login window's title.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8(argc > 1 ? argv[1] : "系统登陆"));
    return dialog.exec();
}
