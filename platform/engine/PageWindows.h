#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class PageWindow;
class QWebEngineProfile;

// The windows that the pages of one browser window opened, and the windows that those opened
// in turn. They end with the browser window's page, so that closing the browser window ends
// the program, with them all, at once.
class PageWindows : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PageWindows() override;

    PageWindow *open(QWebEngineProfile *profile);
    QList<PageWindow *> windows() const;

private:
    QList<QPointer<PageWindow>> m_windows;
};
