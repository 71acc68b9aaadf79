#pragma once
#include <QDialog>

#include <map>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class frmFinal;
#include "session/WindowSave.h"

/// "Post New Diet": a new diet for the stay open in the workspace, found through
/// the code search's list of diets and saved in one transaction; the header then
/// shows it.
class frmPostDiet : public QDialog {
    Q_OBJECT
public:
    /// Closing over typed, unsaved work asks first, however the window is closed.
    void done(int result) override;
    explicit frmPostDiet(frmFinal& workspace);
    ~frmPostDiet() override;

    QLineEdit* txtNewDiet{};
    QPlainTextEdit* txtRemarks{};
    QCheckBox* chkExtraMeal{};
    std::map<int, QPushButton*> Command1;
    QLineEdit* txtOldDiet{};
    QLineEdit* txtDietCode{};

    /// Looks the typed diet up; a find fills the name, code and remarks.
    void txtNewDiet_Validate();
    void Command1_Click(int index);

private:
    /// What a save posts.
    struct Diet {
        QString code, name, remarks, extraMeal;
        /// What differs from `was`, in the window's words ("the diet Soft diet, its remarks").
        QString changedSince(const Diet& was) const;
    };
    Diet typedDiet() const;

    frmFinal& m_workspace;
    /// The diet order a save found posted after a change, by its time and diet: the next save changes it.
    QString m_postedAt, m_posted;
    session::SaveOf<Diet>* m_save{};   ///< the diet's save, known by its own key
    QString m_lookedUp;   ///< the text the last successful lookup put in the box
    QString m_asked;      ///< the text the last lookup was asked for, whatever it gave
};
