#pragma once
// The person the app tests register from the master file: new numbers drawn,
// a married woman of the demo unit's town.
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTest>

#include <functional>

#include "patients/RegistrationRequest.h"
#include "platform/ui/MaskedDate.h"
#include "support/ModalAnswers.h"
#include "support/WidgetDriver.h"

namespace apptest {

inline patients::RegistrationRequest newPersonFromMaster() {
    patients::RegistrationRequest r;
    r.mode = patients::RegistrationMode::FromMaster;
    r.hospNum = r.idNum = patients::kAutoNumber;
    r.hemoNum = patients::kAutoHemoNumber;
    r.patientType = QStringLiteral("O");
    r.lastName = QStringLiteral("MAGBANUA");
    r.firstName = QStringLiteral("ROSARIO");
    r.birthDate = QDate(1968, 7, 21);
    r.zipCode = r.nationalityID = r.religionID = QStringLiteral("01");
    r.civilStatus = patients::CivilStatus::Married;
    r.sex = patients::Sex::Female;
    r.status = QStringLiteral("NEW");
    r.editable = true;
    return r;
}

/// A code box typed and confirmed with Enter, as the nurse does.
inline void typeCode(QWidget* window, const char* box, const QString& code) {
    auto* b = testsupport::find<QLineEdit>(window, QLatin1String(box));
    testsupport::typeInto(b, code);
    testsupport::pressKey(b, Qt::Key_Return);
}

/// The codes a registration is typed with and the employee who validates it: the
/// demo unit's unless a test gives a ward's own.
struct RegistrationCodes {
    QString zipCode = QStringLiteral("1400");
    QString nationalityID = QStringLiteral("01");
    QString religionID = QStringLiteral("01");
    QString employee = QStringLiteral("1001");
    QString accessCode = QStringLiteral("nurse1");
};

/// The same person registered by the nurse's road, from the search window's
/// "( New Registration )": the master search by name and sex, the registration's
/// particulars typed (the codes given, and `more` of them), saved, the admission
/// time confirmed, the save validated and the success message closed with a click.
inline void newRegistrationRoad(testsupport::ModalAnswers& road, const RegistrationCodes& codes,
                                const std::function<void(QWidget*)>& more = {}) {
    using testsupport::click;
    using testsupport::find;
    using testsupport::typeText;
    road.drive(QStringLiteral("frmMasterSearch"),
               [](QWidget* master) {
                   typeText(find<QLineEdit>(master, "txtName(0)"), QStringLiteral("MAGBANUA"));
                   typeText(find<QLineEdit>(master, "txtName(1)"), QStringLiteral("ROSARIO"));
                   click(find<QRadioButton>(master, "Option1(1)"));
                   click(find<QPushButton>(master, "vkCommand1(3)"));
               })
        .drive(QStringLiteral("frmRegistration"),
               [codes, more](QWidget* reg) {
                   auto* born = find<ui::MaskedDate>(reg, "txtBirthDate");
                   born->setFocus();
                   born->setCursorPosition(0);
                   QTest::keyClicks(born, QStringLiteral("07211968"));
                   typeCode(reg, "txtZipCode", codes.zipCode);
                   find<QComboBox>(reg, "cboCivilStatus")->setCurrentIndex(1);
                   typeCode(reg, "txtNationalityID", codes.nationalityID);
                   typeCode(reg, "txtReligionID", codes.religionID);
                   if (more) more(reg);
                   click(find<QPushButton>(reg, "vkCmdSave"));
               })
        .click(QStringLiteral("Verify the Admission Time of the Patient."), QStringLiteral("Yes"))
        .validate(codes.employee, codes.accessCode)
        .click(QStringLiteral("Successfully registered as Hemodialysis patient."), QStringLiteral("OK"));
}
inline void newRegistrationRoad(testsupport::ModalAnswers& road, const QString& zipCode = QStringLiteral("1400"),
                                const std::function<void(QWidget*)>& more = {}) {
    RegistrationCodes codes;
    codes.zipCode = zipCode;
    newRegistrationRoad(road, codes, more);
}

} // namespace apptest
