#pragma once

#include "platform/toolkit/WebView.h"

#include <QElapsedTimer>

#include <functional>

class EnginePage;
class PageKeys;
class QWebEngineView;

// The web view over Qt WebEngine. It uses the engine's default profile, which keeps nothing
// on disk: no cache, no cookies, no history. The keys of any browser (PageKeys) work as the
// view's own, as a followed link does, and Escape stops a load. Its commands that leave the
// page are the person's navigations, which end the page's open questions.
class EngineWebView : public WebView
{
    Q_OBJECT

public:
    explicit EngineWebView(QWidget *parent = nullptr);

    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;
    bool Busy() const override;
    QString LocationName() const override;

    static QUrl homeUrl();
    static QUrl searchUrl();

protected:
    // Keys that the page leaves alone come here.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load(const QUrl &url);
    // A command of the person's that leaves the page (EnginePage::personNavigates).
    void navigate(const std::function<void(QWebEngineView *)> &command);
    EnginePage *enginePage() const;
    void expectLoad();

    QWebEngineView *m_view;
    PageKeys *m_keys;
    bool m_loading = false;
    // The engine reports a load as started only after the command has returned; until then,
    // and for a short while at most, a command that asked for a load counts as busy.
    QElapsedTimer m_requested;
};
