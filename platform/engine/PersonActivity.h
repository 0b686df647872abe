#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether the person has acted on a page (pressed a mouse button or a key in its view) since
// the page last asked by itself for something that opens a window or a dialog (a download, a
// print): a page gets such a request once on its own, and another only after the person has
// acted on it again, so that no loop in a page can raise them one after the other.
class PersonActivity : public QObject
{
    Q_OBJECT

public:
    explicit PersonActivity(QObject *parent = nullptr);

    // The widget that shows the page; the person's input on it and its children counts.
    void watch(QWidget *view);

    // Takes the page's one request, or the one that the person's last action allows: false
    // when there is none to take.
    bool takeRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    bool m_mayRequest = true;
};
