#pragma once

#include "browser/Pavlon.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class QWebEngineView;

// What the suites of the web view's page share: for each case a browser window over the real
// engine, a loopback server for its pages, the helper that answers its next dialog and a folder
// for what it saves; and the steps that the cases take in that window.
class PageSuite : public QObject
{
protected:
    // A case's beginning (the suite's init()) and its end (cleanup()).
    void beginCase();
    void endCase();

    void open(const QString &address);
    void openAndWait(const QByteArray &path, const QString &title);
    void clickPage(Qt::MouseButton button = Qt::LeftButton);
    QWebEngineView *engineView() const;
    // What a page's script wrote into its title: the window's follows only a completed load.
    QString pageTitle() const;

    std::unique_ptr<LoopbackServer> server;
    NextDialog answers;
    std::unique_ptr<Pavlon> window;
    std::unique_ptr<QTemporaryDir> saved;
};
