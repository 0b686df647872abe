#pragma once

#include <QObject>

class QToolBar;
class QToolButton;

// Lets the keyboard work a toolbar of buttons. The toolbar is one stop in its window's tab
// order: Tab reaches the button that last had the focus (the first one at the start), and
// the arrow keys move between the buttons. Space or Enter presses the button with the focus
// as a click does. Call it once the toolbar holds its buttons.
class ToolBarKeyboard : public QObject
{
    Q_OBJECT

public:
    explicit ToolBarKeyboard(QToolBar *toolBar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QToolButton *> buttons() const;
    void makeCurrent(QToolButton *button);
    void moveFocus(QToolButton *from, int step);

    QToolBar *m_toolBar;
};
