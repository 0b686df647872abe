#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the place of the desktop's opener for these schemes while it lives, and notes what
// reaches it: the toolkit's QDesktopServices::openUrl, which the engine calls for a link that
// the page accepts to hand on, would start the desktop's program without asking anyone.
class OpenerWatch : public QObject
{
    Q_OBJECT

public:
    explicit OpenerWatch(const QStringList &schemes);
    ~OpenerWatch() override;

    const QStringList &opened() const { return m_opened; }

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
    QStringList m_opened;
};
