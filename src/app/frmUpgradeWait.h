#pragma once
#include <QDialog>

class QLabel;

/// Shown while the program waits at start-up for another workstation's upgrade of the
/// database: what it waits for and how far the other upgrade is. Its close box gives
/// up the start (the program ends; nothing of the other upgrade is touched).
class frmUpgradeWait : public QDialog {
    Q_OBJECT
public:
    explicit frmUpgradeWait(QWidget* parent = nullptr);

    QLabel* lblWaiting{};

    /// Shows `text` and keeps the window alive for `ms` milliseconds (or until the
    /// user closes it). Throws db::Error when the user has given up the start.
    void waitAWhile(const QString& text, int ms);

    /// How long each look at the other upgrade waits (tests make it short).
    static int pollMilliseconds();
    static void setPollMilliseconds(int ms);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fitText();

    bool m_gaveUp = false;
};
