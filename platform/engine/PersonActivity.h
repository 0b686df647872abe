#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether the person has acted on a page (pressed a mouse button or a key in its view, or
// given its window a command for it) since the page last asked by itself for something of a
// kind: a download, a print, a navigation. A page gets such a request once on its own (or
// not at all, as chosen), and another only after the person has acted on it again, so that no
// loop in a page can raise them one after the other. Input to a view that takes none (a
// question of the page is open) does not count.
class PersonActivity : public QObject
{
    Q_OBJECT

public:
    enum class FirstRequest { Granted, Refused };

    explicit PersonActivity(FirstRequest first, QObject *parent = nullptr);

    // The widget that shows the page; the person's input on it and its children counts.
    void watch(QWidget *view);

    // The person acted for the page from outside its view (typed an address, a toolbar button).
    void grant() { m_mayRequest = true; }
    // What the person did so far has been used up by something else that the page asked.
    void withdraw() { m_mayRequest = false; }

    // Takes the page's one request, or the one that the person's last action allows: false
    // when there is none to take.
    bool takeRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    bool m_mayRequest;
};
