/*
 * Builds a FakeWebView, a Pavlon window over it, and shows that window; tests then reach its
 * timers, labels and address box through findChild by object name, getting null when no child of
 * that type and name exists.
 */
#pragma once

#include "browser/Pavlon.h"
#include "tests/support/FakeWebView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>

#include <memory>

// A loaded browser window over the fake web view, with its controls at hand by name.
struct WindowFixture
{
    WindowFixture()
        : web(new FakeWebView)
        , window(new Pavlon(web))
    {
        // With delete-on-close left on, a close during a test would delete the window that the
        // unique_ptr still owns.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }

    template <typename T> T *control(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    QComboBox *address() const { return control<QComboBox>(QStringLiteral("cboAddress")); }
    QLabel *label(const QString &name) const { return control<QLabel>(name); }
    QTimer *watch() const { return control<QTimer>(QStringLiteral("timTimer")); }
    QWidget *clientArea() const { return window->centralWidget(); }

    FakeWebView *web;
    std::unique_ptr<Pavlon> window;
};
