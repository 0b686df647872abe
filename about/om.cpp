#include "about/om.h"

#include "about/KeyValueReader.h"
#include "about/LineShape.h"
#include "about/MachineRegistry.h"
#include "about/SysInfoLauncher.h"
#include "about/ToolkitMessageBox.h"
#include "icons/ProgramIcon.h"
#include "platform/native/DetachedProgramStart.h"
#include "platform/native/LocalFileLookup.h"
#include "platform/toolkit/ConnectHandler.h"
#include "platform/toolkit/FontChoice.h"
#include "platform/toolkit/Release.h"
#include "platform/toolkit/Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

namespace {

// The dialog's faces: MS Sans Serif where the system has it, then faces that Debian ships,
// those of similar width first.
const QStringList dialogFaces = {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};

// The first of the dialog's faces in which the label's text fits its box at this size, or at
// the largest smaller size in which it does.
QFont fittingFont(const QLabel *label, double points, QFont::Weight weight)
{
    return FontChoice::fitting(dialogFaces, points, weight, {{label, {label->text()}}});
}

void setTextColor(QWidget *widget, QColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// What the dialog uses when nobody hands it a registry and services of their own.
struct om::SystemServices
{
    explicit SystemServices(QWidget *owner)
        : messageBox(owner)
    {}

    MachineRegistry registry;
    LocalFileLookup fileLookup;
    DetachedProgramStart programStart;
    ToolkitMessageBox messageBox;
};

om::om(QWidget *owner)
    : om(owner, std::make_unique<SystemServices>(this))
{}

om::om(QWidget *owner, std::unique_ptr<SystemServices> services)
    : om(owner, services->registry, services->fileLookup, services->programStart,
         services->messageBox)
{
    m_ownServices = std::move(services);
}

om::om(QWidget *owner, RegistryRoutines &registry, FileLookup &fileLookup,
       ProgramStart &programStart, MessageBoxService &messageBox)
    : QDialog(owner)
    , m_registry(&registry)
    , m_fileLookup(&fileLookup)
    , m_programStart(&programStart)
    , m_messageBox(&messageBox)
{
    setObjectName(QStringLiteral("om"));
    setWindowTitle(QString::fromUtf8(Release::aboutCaption));
    // A fixed dialog frame with a close button and a system menu, and no minimise or
    // maximise button. Being owned, it gets no task-bar button of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixels(5730), Twips::toPixels(3555));
    createControls();
    setTabOrder();
    placeOnScreen(owner);
    cmdOK->setFocus(Qt::OtherFocusReason);
    Form_Load();
}

om::~om() = default;

void om::createControls()
{
    // The toolkit creates the controls in this order; later ones lie above earlier ones.
    createIcon();
    createButtons();
    Label1 = createLabel(QStringLiteral("Label1"),
                         QStringLiteral("Mail your test opinions to: ") +
                             QString::fromUtf8(Release::contact),
                         120, 1920, 2415, 495);
    Label1->setFont(fittingFont(Label1, 8.25, QFont::Bold));
    // The etched rule: a grey line and, one pixel lower and further right, a white one twice
    // as wide.
    Line1[1] = createLine(QStringLiteral("Line1(1)"), QColor(128, 128, 128), 1, 90, 5654, 2445);
    lblTitle =
        createLabel(QStringLiteral("lblTitle"), QStringLiteral("Pavlon"), 1050, 240, 3885, 480);
    lblTitle->setFont(fittingFont(lblTitle, 18, QFont::Bold));
    setTextColor(lblTitle, Qt::black);
    Line1[0] = createLine(QStringLiteral("Line1(0)"), QColor(255, 255, 255), 2, 105, 5654, 2460);
    Version = createLabel(QStringLiteral("Version"), QString::fromUtf8(Release::label), 1080, 720,
                          3885, 345);
    Version->setFont(fittingFont(Version, 18, QFont::Normal));
    lblDisclaimer = createLabel(
        QStringLiteral("lblDisclaimer"),
        QStringLiteral("Warning: I do not take any resposebillity for any harm this software "
                       "will cause to either software or and hardware. USE AT OWN RISK!"),
        255, 2625, 3870, 825);
    setTextColor(lblDisclaimer, Qt::black);
    // The texts without a font of their own take the dialog's: the toolkit's default on the
    // system the dialog was designed on, MS Sans Serif 8 point, or a face like it.
    setFont(fittingFont(lblDisclaimer, 8.25, QFont::Normal));
}

void om::createIcon()
{
    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    // A picture box's border: two pixels, sunken.
    picIcon->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picIcon->setFocusPolicy(Qt::StrongFocus);
    // It takes the focus, so screen readers need a name for it: the program's, whose icon it is.
    picIcon->setAccessibleName(QStringLiteral("Pavlon"));
    // The 32 x 32 picture, drawn with as many pixels as the screen has for it.
    const QPixmap picture = programIcon().pixmap(QSize(32, 32), devicePixelRatioF());
    picIcon->setPixmap(picture);
    Twips::place(picIcon, 240, 240, 540, 540);
    // Auto-size: the box fits its picture and its border.
    const int border = 2 * picIcon->frameWidth();
    picIcon->resize(picture.deviceIndependentSize().toSize() + QSize(border, border));
}

void om::createButtons()
{
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    Twips::place(cmdOK, 4245, 2625, 1260, 345);
    // Enter presses it unless the focus is on another button; Escape presses it always
    // (keyPressEvent).
    cmdOK->setDefault(true);
    connectHandler(cmdOK, &QPushButton::clicked, this, &om::cmdOK_Click);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    Twips::place(cmdSysInfo, 4260, 3075, 1245, 345);
    connectHandler(cmdSysInfo, &QPushButton::clicked, this, &om::cmdSysInfo_Click);
}

QLabel *om::createLabel(const QString &name, const QString &text, double left, double top,
                        double width, double height)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // Not auto-sized: the text wraps at word boundaries inside the label's own box.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Twips::place(label, left, top, width, height);
    return label;
}

LineShape *om::createLine(const QString &name, QColor color, int borderWidth, double left,
                          double right, double top)
{
    auto *line = new LineShape(color, borderWidth, this);
    line->setObjectName(name);
    line->setEnds(left, right, top);
    return line;
}

void om::setTabOrder()
{
    QWidget::setTabOrder(cmdOK, picIcon);
    QWidget::setTabOrder(picIcon, cmdSysInfo);
}

void om::placeOnScreen(QWidget *owner)
{
    // The client area's top-left corner at a fixed place on the screen, neither centred on
    // the owner nor on the screen.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    setGeometry(QRect(origin + QPoint(Twips::toPixels(2340), Twips::toPixels(1935)), size()));
}

void om::Form_Load()
{
    // Everything the dialog shows is fixed in its design; loading adds nothing to it.
}

void om::keyPressEvent(QKeyEvent *event)
{
    // OK is also the cancel button: Escape presses it wherever the focus is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void om::cmdOK_Click()
{
    // Unloads the dialog as its close button does.
    close();
}

void om::cmdSysInfo_Click()
{
    StartSysInfo();
}

void om::StartSysInfo()
{
    SysInfoLauncher(*m_registry, *m_fileLookup, *m_programStart, *m_messageBox).StartSysInfo();
}

bool om::GetKeyValue(qint32 KeyRoot, QString &KeyName, QString &SubKeyRef, QString &KeyVal)
{
    std::u16string keyName = KeyName.toStdU16String();
    std::u16string valueName = SubKeyRef.toStdU16String();
    std::u16string value = KeyVal.toStdU16String();
    // The names come back through the code page however the reader leaves.
    const auto writeBack = qScopeGuard([&] {
        KeyName = QString::fromStdU16String(keyName);
        SubKeyRef = QString::fromStdU16String(valueName);
    });
    const bool read = KeyValueReader(*m_registry).GetKeyValue(KeyRoot, keyName, valueName, value);
    KeyVal = QString::fromStdU16String(value);
    return read;
}
