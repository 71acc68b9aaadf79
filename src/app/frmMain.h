#pragma once
#include <QMainWindow>

class QMdiArea;

/// The unit's main window: an MDI frame that holds the working windows.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    QMdiArea* mdiArea{};
};
