#pragma once
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

#include "platform/db/Recordset.h"

class QLabel;
class QLineEdit;
namespace db { class Error; struct Statement; }

namespace session {

// What the two access-code dialogs share: the user code and access code boxes,
// a height that callers give in twips with the frame counted, a fresh start
// on every showing, and the check of the codes against an access list. A
// dialog closes as accepted only after it set m_accepted; any other way out
// closes it rejected.
class AccessCodeDialog : public QDialog {
    Q_OBJECT
public:
    /// The dialog's height in twips, as callers give it: its frame (border, and a
    /// title bar where it has one) included.
    int Height() const;
    void setHeight(int twips);

    QLabel*    lblUserID{};
    QLineEdit* txtUserID{};
    QLabel*    lblAccessCode{};
    QLineEdit* txtAccessCode{};

    void done(int result) override;

    /// For a save whose outcome is in doubt: what the user is told when the codes
    /// cannot be checked because the database cannot be reached, in place of the
    /// database's own words; the dialog then closes unvalidated, as nothing can be
    /// checked or saved before the server is back.
    void setServerAwayMessage(const QString& message) { m_serverAway = message; }

    /// Reads that go with each check of the codes, in its round trip: made from the
    /// user code typed (trimmed), as a window that goes on to look at that user's
    /// rights reads them. What the last check read of them, in their order, is in
    /// readAlong() (nothing before a check).
    using ReadsAlong = std::function<QList<db::Statement>(const QString& user)>;
    void setReadsAlong(ReadsAlong reads) { m_readsAlong = std::move(reads); }
    const QList<db::Recordset>& readAlong() const { return m_readAlong; }

protected:
    AccessCodeDialog(QWidget* parent, Qt::WindowFlags flags, int frameTwips);

    /// A check the database could not answer because it cannot be reached, where
    /// the caller gave its own words for that: told, and the dialog closed. False
    /// for any other failure, which the dialog tells as it does.
    bool closedOverServerAway(const db::Error& e);

    /// The user code row with its box at boxTop, the access code row below it.
    void makeCodeBoxes(int labelLeft, int labelWidth, int boxLeft, int boxWidth, int boxTop);

    /// What a try of the typed codes came to.
    enum class Codes { Right, Wrong, MustWait };

    /// Whether the typed codes are on the access list that the access check reads
    /// for the place (a department or a station code). A refusal is written to
    /// the audit trail as "Failed User Validation : <placeKind> <place>", with
    /// the user code (a code that names nobody as "(unknown employee code)") and
    /// never the access code. After five refusals in a row of one user code on
    /// this workstation each try waits its turn (LUMORA_User::WrongTries): one
    /// made sooner is not checked but is on the audit trail, the wait is told in
    /// a box titled `title`, and the answer is MustWait. Database errors are
    /// db::Error. Codes compare without regard to case; the accepted one, as
    /// stored, is left in m_checkedUserID (empty otherwise).
    Codes checkCodes(const char* placeKind, const QString& place, const QString& title);

    /// Runs each time the dialog is shown, before it appears.
    virtual void Form_Load() = 0;

    void showEvent(QShowEvent* e) override;

    bool m_accepted = false;
    QString m_checkedUserID;

private:
    void hideWhatLiesBelow();

    int m_frameTwips;
    bool m_loaded = false;
    QString m_serverAway;
    ReadsAlong m_readsAlong;
    QList<db::Recordset> m_readAlong;
};

} // namespace session
