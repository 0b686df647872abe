#pragma once

#include <QDialog>

#include <array>
#include <memory>

class FileLookup;
class LineShape;
class MessageBoxService;
class ProgramStart;
class QLabel;
class QPushButton;
class RegistryRoutines;

// The About dialog: the product's title, release label, icon, contact line and disclaimer
// above an etched rule, with OK and System Info. It has a fixed size and place on the screen
// and keeps no state: each opening builds it afresh from its design.
class om : public QDialog
{
    Q_OBJECT

public:
    // Reads the machine's registry and starts programs on this system.
    explicit om(QWidget *owner);
    // For hosts and tests that supply the registry and the system's services; they must
    // outlive the dialog.
    om(QWidget *owner, RegistryRoutines &registry, FileLookup &fileLookup,
       ProgramStart &programStart, MessageBoxService &messageBox);
    ~om() override;

    // Starts the system information tool or says that it is unavailable.
    void StartSysInfo();
    // Reads one registry value as text; see KeyValueReader.
    bool GetKeyValue(qint32 KeyRoot, QString &KeyName, QString &SubKeyRef, QString &KeyVal);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();

private:
    struct SystemServices;
    om(QWidget *owner, std::unique_ptr<SystemServices> services);

    void Form_Load();
    void createIcon();
    void createButtons();
    QLabel *createLabel(const QString &name, const QString &text, double left, double top,
                        double width, double height);
    LineShape *createLine(const QString &name, QColor color, int borderWidth, double left,
                          double right, double top);
    void createControls();
    void setTabOrder();
    void placeOnScreen(QWidget *owner);

    QLabel *picIcon;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;
    QLabel *Label1;
    std::array<LineShape *, 2> Line1;
    QLabel *lblTitle;
    QLabel *Version;
    QLabel *lblDisclaimer;

    RegistryRoutines *m_registry;
    FileLookup *m_fileLookup;
    ProgramStart *m_programStart;
    MessageBoxService *m_messageBox;
    std::unique_ptr<SystemServices> m_ownServices;
};
