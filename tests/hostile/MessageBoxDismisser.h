#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Plays the user who answers every message box: a script's alert, the System Info message.
// Each box that comes up is dismissed a moment later and its text noted. Other dialogs are
// left alone.
class MessageBoxDismisser : public QObject
{
    Q_OBJECT

public:
    explicit MessageBoxDismisser(QObject *parent = nullptr);

    void start();
    const QStringList &dismissed() const { return m_dismissed; }

private:
    void dismissOpenBox();

    QTimer m_timer;
    QStringList m_dismissed;
};
