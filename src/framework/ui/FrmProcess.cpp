#include "framework/ui/FrmProcess.h"

#include "base/WaitNotice.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace nv {

FrmProcess::FrmProcess(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(QStringLiteral("下载数据"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* label = new QLabel(QStringLiteral("正在从数据库读取数据...因使用环境因素，需少许时间，请稍后！ "), frame);
    label->setMargin(18);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(label);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    adjustSize();
}

void installFrmProcess()
{
    static QPointer<FrmProcess> window;
    WaitNotice::installHandlers(
        [] {
            if (!qApp)
                return;
            window = new FrmProcess;
            if (QScreen* s = QGuiApplication::primaryScreen())
                window->move(s->availableGeometry().center() - window->rect().center());
            window->show();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        [] {
            delete window;
        });
}

}
