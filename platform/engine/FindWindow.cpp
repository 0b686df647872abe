#include "platform/engine/FindWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

FindWindow::FindWindow(QWebEngineView *view)
    : QDialog(view->window())
    , m_view(view)
{
    setObjectName(QStringLiteral("findWindow"));
    setWindowTitle(tr("Find"));
    // As the About dialog: a fixed frame with a close box and a system menu, and no minimise
    // or maximise box; being owned, no task-bar button of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createControls();
    connect(view->page(), &QWebEnginePage::findTextFinished, this, &FindWindow::showResult);
}

void FindWindow::createControls()
{
    auto *label = new QLabel(tr("Fi&nd:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    label->setBuddy(m_text);
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("matchCase"));
    m_previous = new QPushButton(tr("&Previous"), this);
    m_previous->setObjectName(QStringLiteral("findPrevious"));
    m_next = new QPushButton(tr("&Next"), this);
    m_next->setObjectName(QStringLiteral("findNext"));
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("findResult"));
    // Read out by screen readers as it changes.
    m_result->setAccessibleName(tr("Result"));

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1, 1, 2);
    layout->addWidget(m_matchCase, 1, 1);
    layout->addWidget(m_result, 1, 2, Qt::AlignRight);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    layout->addLayout(buttons, 2, 0, 1, 3);

    // Enter in the text field goes forward (keyPressEvent), as the buttons' own keys do.
    m_next->setAutoDefault(false);
    m_previous->setAutoDefault(false);
    connect(m_next, &QPushButton::clicked, this, [this] { find(true); });
    connect(m_previous, &QPushButton::clicked, this, [this] { find(false); });
    connect(m_text, &QLineEdit::textEdited, this, [this] { find(true); });
    // The engine goes on with the search it has for the same text, whatever the case: a
    // search of the other case starts anew.
    connect(m_matchCase, &QCheckBox::toggled, this, [this] {
        if (m_view)
            m_view->findText(QString());
        find(true);
    });
}

void FindWindow::present()
{
    show();
    raise();
    activateWindow();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindWindow::findNext(bool forward)
{
    if (!isVisible() || m_text->text().isEmpty()) {
        present();
        return;
    }
    find(forward);
}

void FindWindow::find(bool forward)
{
    if (!m_view)
        return;
    QWebEnginePage::FindFlags flags;
    if (!forward)
        flags |= QWebEnginePage::FindBackward;
    if (m_matchCase->isChecked())
        flags |= QWebEnginePage::FindCaseSensitively;
    if (m_text->text().isEmpty())
        m_result->clear();
    // The engine reports the count through findTextFinished, for this search and for the
    // page's changes while it lasts.
    m_view->findText(m_text->text(), flags);
}

void FindWindow::showResult(const QWebEngineFindTextResult &result)
{
    if (m_text->text().isEmpty())
        return;
    m_result->setText(resultText(result.activeMatch(), result.numberOfMatches()));
}

QString FindWindow::resultText(int activeMatch, int numberOfMatches)
{
    if (numberOfMatches <= 0)
        return tr("Not found");
    return tr("%1 of %2").arg(activeMatch).arg(numberOfMatches);
}

void FindWindow::keyPressEvent(QKeyEvent *event)
{
    const bool back = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        find(!back);
        return;
    default:
        QDialog::keyPressEvent(event); // Escape closes
    }
}

void FindWindow::done(int result)
{
    // An empty search ends finding: the engine takes its highlights away.
    if (m_view)
        m_view->findText(QString());
    m_result->clear();
    QDialog::done(result);
}
