#pragma once
#include <QDate>
#include <QList>
#include <QString>

#include "platform/db/Connection.h"

// The settings loaders and the server clock: they copy the hospital row and the
// unit's settings rows into the session values, and read the server's date.
// All of them run on session::db(); a database error reaches the caller.

namespace session {

/// The unit's department defaults: for department "8" its code, "Kidney Service"
/// and the password-department code "9"; SecondDepartmentCode is "9" in any case.
void InitDepartmentDefaults(const QString& departmentCode);

/// The unit settings of Hemodialysis..tbHemo_settings into the session values.
/// Without a row nothing changes. A Null in a column that is read is an error,
/// and then no value changes.
void LoadHemoSettings();
/// The same from the row of HemoSettingsQuery(), read by the caller together
/// with the other reads of its action.
void LoadHemoSettings(const db::Recordset& row);
db::Statement HemoSettingsQuery();

/// The markup switches of Hemodialysis..tbHemo_settings (0 or Null is off, any
/// other value on) and the fixed weekend window texts. Without a row nothing changes.
void LoadMarkupSettings();
void LoadMarkupSettings(const db::Recordset& row);

/// ServerDateTime = the server's date and time now. It does not advance by
/// itself afterwards. Without a hospital row it stays as it was.
void LoadServerDate();
/// The same with the hospital row looked for already (its fifth start-up read).
void LoadServerDate(const db::Recordset& hospitalRow);

/// The server's date (time of day zero). An error without a hospital row.
QDate GetServerDate();
/// The same with the hospital row looked for already (ServerDateQuery), with the
/// caller's other reads.
QDate GetServerDate(const db::Recordset& hospitalRow);
db::Statement ServerDateQuery();

/// Age in completed calendar years on the server's date, for a birth date typed
/// as the date boxes give it ("mm/dd/yyyy"). 0 for an invalid date or the blank
/// mask "  /  /    " (without asking the server); negative for a future date.
/// The second value is not used.
int ComputeAge(const QString& birthDate, const QString& unused = {});

/// Start-up, first read of the hospital row (name, address, tax number, site
/// code, walk-in and pricing switches). Without a row nothing changes.
void ReadHospitalRow();
void ReadHospitalRow(const db::Recordset& row);

/// Start-up: the unit's own settings row (Hemodialysis..tbKidneySettings), with
/// its defaults for Null columns. Without a row nothing changes and the result is
/// false. The main window enables its "&Assessment" menu item (mnuAssessment)
/// from EnableAssessment itself, right after this call, when a row was read.
bool LoadKidneySettings();
bool LoadKidneySettings(const db::Recordset& row);

/// Start-up, second read of the hospital row: AllowZeroOnHand ("True"/"False"),
/// HospitalPhoneNum and ClientCode. False (and nothing set) without a row.
bool GetHospitalInfo();
bool GetHospitalInfo(const db::Recordset& row);

/// The start-up's reads, for one round trip: the rows that ReadHospitalRow,
/// LoadMarkupSettings, LoadKidneySettings, GetHospitalInfo and LoadServerDate
/// take, in that order. Each loader is then given its row.
QList<db::Statement> StartUpSettingsQueries();

} // namespace session
