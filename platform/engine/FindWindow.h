#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineFindTextResult;
class QWebEngineView;

// Finds text in one web view's page: a small window owned by the view's window, with a text
// field, Match case, Previous and Next, and the engine's count ("2 of 5", "Not found"). Enter
// and F3 go forward, Shift+Enter and Shift+F3 back; typing finds from the start. Escape or the
// close box closes it and takes the page's highlights away. While it is closed it takes none
// of the page's keys.
class FindWindow : public QDialog
{
    Q_OBJECT

public:
    explicit FindWindow(QWebEngineView *view);

    // Shows the window with the focus in its text, all of it selected.
    void present();
    // The next or previous match of the text; opens the window while there is none to find.
    void findNext(bool forward);

    // The text that the engine's result gives for a search.
    static QString resultText(int activeMatch, int numberOfMatches);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void createControls();
    void find(bool forward);
    void showResult(const QWebEngineFindTextResult &result);

    QPointer<QWebEngineView> m_view;
    QLineEdit *m_text;
    QCheckBox *m_matchCase;
    QPushButton *m_previous;
    QPushButton *m_next;
    QLabel *m_result;
};
