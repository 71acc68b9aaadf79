#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

/// What this workstation runs: the program's version and the database's schema
/// step. Updates come as a new program; its first start brings the database up
/// to its own steps, so there is nothing to fetch or install from here.
class frmSystemUpdates : public QDialog {
    Q_OBJECT
public:
    explicit frmSystemUpdates(QWidget* parent = nullptr);

    QLabel* lblVersion{};
    QPushButton* cmdClose{};
};
