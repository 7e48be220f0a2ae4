#include "app/ui/HelpTipDialog.h"

#include "base/AppState.h"
#include "base/Paths.h"
#include "base/Prompt.h"
#include "base/SysSet.h"
#include "app/ui/MainWindow.h"
#include "framework/ui/DesktopSeams.h"
#include "ui_HelpTipDialog.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QTextBrowser>

namespace nv {

QPixmap productPicture(int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient bg(0, 0, s, s);
    bg.setColorAt(0, QColor(0x2f, 0x80, 0xd1));
    bg.setColorAt(1, QColor(0x1b, 0x4f, 0x8f));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    // Three stacked boxes: goods coming in, stored and going out.
    const QColor boxes[] = {QColor(0xf5, 0xb0, 0x41), QColor(0x6f, 0xcf, 0x97), QColor(0xff, 0xff, 0xff)};
    const QRectF cells[] = {QRectF(s * 0.18, s * 0.52, s * 0.30, s * 0.28), QRectF(s * 0.52, s * 0.52, s * 0.30, s * 0.28),
                            QRectF(s * 0.35, s * 0.20, s * 0.30, s * 0.28)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(boxes[i]);
        p.drawRoundedRect(cells[i], s * 0.04, s * 0.04);
        p.setPen(QPen(QColor(0, 0, 0, 40), qMax(1.0, s / 60)));
        p.drawLine(QPointF(cells[i].center().x(), cells[i].top()), QPointF(cells[i].center().x(), cells[i].top() + cells[i].height() * 0.35));
        p.setPen(Qt::NoPen);
    }
    return pix;
}

HelpTipDialog::HelpTipDialog(QWidget* parent) : FrmBase(parent), ui(std::make_unique<Ui::HelpTipDialog>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmHelpTip"));
    QFont head = ui->lblHead->font();
    head.setPointSize(head.pointSize() + 4);
    head.setBold(true);
    ui->lblHead->setFont(head);
    ui->imgTip->setPixmap(productPicture(112));
    setFixedSize(sizeHint().expandedTo(QSize(500, 200)));
    ui->btnClose->setDefault(true);
    ui->btnClose->setFocus();

    connect(ui->btnClose, &QPushButton::clicked, this, [this] {
        storeHelpTip(ui->cbxNoTip->isChecked() ? 1 : 0);
        accept();
    });
    connect(ui->btnLearn, &QPushButton::clicked, this, [this] {
        storeHelpTip(1);
        accept();
        showHelpManual(parentWidget());
    });
}

HelpTipDialog::~HelpTipDialog() = default;

bool HelpTipDialog::storeHelpTip(int value)
{
    QString error;
    if (SysSet::writeInt(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), value, &error))
        return true;
    ShowError(QStringLiteral("保存设置失败，错误信息：") + error);
    return false;
}

namespace {

// The help manual's window: local pages are followed inside, other addresses go to the
// desktop's browser.
class HelpWindow : public QTextBrowser
{
public:
    explicit HelpWindow(QWidget* parent) : QTextBrowser(parent)
    {
        setWindowFlag(Qt::Window);
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("frmHelp"));
        setWindowTitle(QStringLiteral("系统帮助手册"));
        setOpenLinks(false);
        resize(880, 640);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
                scrollToAnchor(link.fragment());
                return;
            }
            const QUrl address = source().resolved(link);
            if (address.isLocalFile() && QFileInfo(address.toLocalFile()).isFile())
                setSource(address);
            else
                openWithDesktop(address);
        });
    }
};

}

void showHelpManual(QWidget* parent)
{
    static QPointer<HelpWindow> window;
    QString file = appState().HelpFile;
    if (file.isEmpty())
        file = resourceFile(QStringLiteral("Help/index.html"), appState().ProgramDir.isEmpty() ? programFolder() : appState().ProgramDir);
    if (!QFileInfo(file).isFile()) {
        ShowWarning(QStringLiteral("找不到系统帮助手册：") + file);
        return;
    }
    if (!window) {
        window = new HelpWindow(parent ? parent->window() : nullptr);
        window->setSource(QUrl::fromLocalFile(file));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}
