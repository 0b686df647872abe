#pragma once

#include <QLabel>

// Covers a web view whose page process has ended (killed, out of memory, crashed), saying so
// and how to go on: Refresh loads the page again, and so does any address. It goes as soon
// as a load starts.
class PageEndedNotice : public QLabel
{
    Q_OBJECT

public:
    explicit PageEndedNotice(QWidget *webView);

    void showFor(bool killed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
