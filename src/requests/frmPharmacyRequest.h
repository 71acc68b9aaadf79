#pragma once
#include <QDialog>

#include "requests/RequestSave.h"

class QLabel;
class QPushButton;

namespace requests {

/// The pharmacy and supplies menu of the workspace: request entry of its kind
/// once the right and the stay's account allow it, returns, close.
class frmPharmacyRequest : public QDialog {
    Q_OBJECT
public:
    /// setRevenue: "PH" medicines, anything else supplies; the patient: the workspace's.
    frmPharmacyRequest(const QString& setRevenue, Patient patient, QWidget* parent = nullptr);

    QLabel* lblPharmacy{};
    QPushButton* cmdRequest[3]{};

    bool AllowPostReturns = false;
    bool AllowPHRequest = false;
    bool AllowCSRRequest = false;

    void cmdRequest_Click(int index);
    /// The checks of Request Entry; true when the request window may open.
    bool requestAllowed();

protected:
    /// The supplies-only "CSR Menu" (frmCSRRequest).
    struct CSRMenu {};
    frmPharmacyRequest(CSRMenu, Patient patient, QWidget* parent);

private:
    void setUp();
    void LoadUserRequestRights(const QString& employeeCode);
    bool pharmacy() const { return m_setRevenue == QLatin1String("PH"); }
    void setChargePatient();

    QString m_setRevenue;
    Patient m_patient;
    bool m_csrMenu = false;
};

/// "CSR Menu": the supplies menu with its own two rights (request supplies, post
/// returns). It hands the patient over only once the stay's bill is known to be
/// open, and its returns button does nothing.
class frmCSRRequest : public frmPharmacyRequest {
    Q_OBJECT
public:
    explicit frmCSRRequest(Patient patient, QWidget* parent = nullptr);
};

} // namespace requests
