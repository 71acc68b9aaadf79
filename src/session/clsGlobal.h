#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db { class Connection; class Recordset; }
namespace hospitaldb { struct Read; }

/// The dialysis session class: the patient whose dialysis sheet is open, whether
/// the sheet is new, the session's request number, the cash patient's
/// particulars, and the look-ups and saves on the unit's tables behind them.
///
/// Values are read with name() and written with setName(). An operation fills
/// values that the caller reads right after the call; it clears them first, so
/// a missing row never leaves the previous patient's values behind. Database
/// errors go back to the caller as db::Error.
class clsGlobal {
public:
    clsGlobal() = default;
    virtual ~clsGlobal() = default;

    QString strGlobalIdnum() const { return m_strGlobalIdnum; }
    void setStrGlobalIdnum(const QString& v) { m_strGlobalIdnum = v; }
    QString strGlobalHospnum() const { return m_strGlobalHospnum; }
    void setStrGlobalHospnum(const QString& v) { m_strGlobalHospnum = v; }
    QString strGlobalPatientType() const { return m_strGlobalPatientType; }
    void setStrGlobalPatientType(const QString& v) { m_strGlobalPatientType = v; }

    /// Older sheet storage: the 25 values (three leading, the 21 sheet values, one
    /// trailing) go to the save procedure in the order received.
    void SaveHemodialysisSheet(const QStringList& values);
    /// Older monitor storage: 14 values (three leading, nine monitoring, two trailing).
    void SaveHemodialysisMonitor(const QStringList& values);
    /// Older monitor correction: the ID number, then the nine monitoring values.
    void UpdateHemodialysisMonitor(const QStringList& values);

    // Aliases of strHospnum and strIdnum.
    QString HospNum() const { return m_strHospnum; }
    void setHospNum(const QString& v) { m_strHospnum = v; }
    QString IdNum() const { return m_strIdnum; }
    void setIdNum(const QString& v) { m_strIdnum = v; }

    // The older sheet's values. hPatienttype is the session's CurrentPatientType.
    QString hDialysisNumber() const { return m_hDialysisNumber; }
    void setHDialysisNumber(const QString& v) { m_hDialysisNumber = v; }
    QString hMachineNumber() const { return m_hMachineNumber; }
    void setHMachineNumber(const QString& v) { m_hMachineNumber = v; }
    QString hPatienttype() const;
    void setHPatienttype(const QString& v);
    QString hPreviousDryWt() const { return m_hPreviousDryWt; }
    void setHPreviousDryWt(const QString& v) { m_hPreviousDryWt = v; }
    QString hPreHDWt() const { return m_hPreHDWt; }
    void setHPreHDWt(const QString& v) { m_hPreHDWt = v; }
    QString hWeightGain() const { return m_hWeightGain; }
    void setHWeightGain(const QString& v) { m_hWeightGain = v; }
    QString hPostHDWt() const { return m_hPostHDWt; }
    void setHPostHDWt(const QString& v) { m_hPostHDWt = v; }
    QString hPreHDBP() const { return m_hPreHDBP; }
    void setHPreHDBP(const QString& v) { m_hPreHDBP = v; }
    QString hPostHDBP() const { return m_hPostHDBP; }
    void setHPostHDBP(const QString& v) { m_hPostHDBP = v; }
    QString hVascularAccess() const { return m_hVascularAccess; }
    void setHVascularAccess(const QString& v) { m_hVascularAccess = v; }
    QString hPhysicalFindings() const { return m_hPhysicalFindings; }
    void setHPhysicalFindings(const QString& v) { m_hPhysicalFindings = v; }
    QString hOrderTargetUF() const { return m_hOrderTargetUF; }
    void setHOrderTargetUF(const QString& v) { m_hOrderTargetUF = v; }
    QString hOrderOthers() const { return m_hOrderOthers; }
    void setHOrderOthers(const QString& v) { m_hOrderOthers = v; }
    QString hDialyzer() const { return m_hDialyzer; }
    void setHDialyzer(const QString& v) { m_hDialyzer = v; }
    QString HNew() const { return m_HNew; }
    void setHNew(const QString& v) { m_HNew = v; }
    QString hReuse() const { return m_hReuse; }
    void setHReuse(const QString& v) { m_hReuse = v; }
    QString hHeparin() const { return m_hHeparin; }
    void setHHeparin(const QString& v) { m_hHeparin = v; }
    QString hDialysisBath() const { return m_hDialysisBath; }
    void setHDialysisBath(const QString& v) { m_hDialysisBath = v; }
    QString hAdditives() const { return m_hAdditives; }
    void setHAdditives(const QString& v) { m_hAdditives = v; }
    QString hDialysate() const { return m_hDialysate; }
    void setHDialysate(const QString& v) { m_hDialysate = v; }
    QString hFlowRate() const { return m_hFlowRate; }
    void setHFlowRate(const QString& v) { m_hFlowRate = v; }

    /// Counts the monitoring lines of one session into HMonitor.
    void CheckMonitor(const QString& idNum, const QString& requestNum);
    int HMonitor() const { return m_HMonitor; }
    void setHMonitor(int v) { m_HMonitor = v; }

    /// True while a new sheet is being entered, false while a stored one is looked at.
    bool Dialysis() const { return m_Dialysis; }
    void setDialysis(bool v) { m_Dialysis = v; }

    /// Loads the stored older sheet of a session into the sheet values (all but
    /// hPatienttype); with no stored sheet they are left empty.
    void UpdateDialysis(const QString& idNum, const QString& requestNum);
    /// Reads the monitoring lines of an admission; no value changes.
    void UpdateMonitor(const QString& idNum);
    QVariant hUpdateMonitor() const { return m_hUpdateMonitor; }
    void setHUpdateMonitor(const QVariant& v);

    /// Writes the patient's dialysis master-file row.
    void hemofilemaster(const QString& hospNum, const QString& idNum, const QString& dialysisNumber,
                        const QString& fileNumber);
    /// Reads the patient's master-file numbers into DialysisNumber and filenumber
    /// ("0" for a null column, and both "0" when the patient has no row).
    void checkdialysisfile(const QString& hospNum);
    QString DialysisNumber() const { return m_DialysisNumber; }
    void setDialysisNumber(const QString& v) { m_DialysisNumber = v; }
    QString filenumber() const { return m_filenumber; }
    void setFilenumber(const QString& v) { m_filenumber = v; }

    /// Counts the log-book entries that still wait for a result into checkLogbook.
    void CheckHemologbook();
    QString checkLogbook() const { return m_checkLogbook; }
    void setCheckLogbook(const QString& v) { m_checkLogbook = v; }
    /// Counts the stored sheets of the kind the unit's TreatmentSheetVersion opens into checkTBResult.
    void CheckHemoTBResult();
    QString checkTBResult() const { return m_checkTBResult; }
    void setCheckTBResult(const QString& v) { m_checkTBResult = v; }

    QString strName() const { return m_strName; }
    void setStrName(const QString& v) { m_strName = v; }
    QString strAccountName() const { return m_strAccountName; }
    void setStrAccountName(const QString& v) { m_strAccountName = v; }
    QString strPaddress() const { return m_strPaddress; }
    void setStrPaddress(const QString& v) { m_strPaddress = v; }
    QString strORRef() const { return m_strORRef; }
    void setStrORRef(const QString& v) { m_strORRef = v; }
    QString strDoc() const { return m_strDoc; }
    void setStrDoc(const QString& v) { m_strDoc = v; }
    bool blnCash() const { return m_blnCash; }
    void setBlnCash(bool v) { m_blnCash = v; }
    QVariant strDoctorID() const { return m_strDoctorID; }
    void setStrDoctorID(const QVariant& v);

    /// Loads one cash patient's particulars (hospital number, request number);
    /// with no row they are all empty.
    void LoadCashPatient(const QString& hospNum, const QString& requestNum);

    QString strFirstName() const { return m_strFirstName; }
    void setStrFirstName(const QString& v) { m_strFirstName = v; }
    QString strLastName() const { return m_strLastName; }
    void setStrLastName(const QString& v) { m_strLastName = v; }
    QString strMiddleName() const { return m_strMiddleName; }
    void setStrMiddleName(const QString& v) { m_strMiddleName = v; }
    QString strSex() const { return m_strSex; }
    void setStrSex(const QString& v) { m_strSex = v; }
    QVariant strCivilStatus() const { return m_strCivilStatus; }
    void setStrCivilStatus(const QVariant& v);
    QString strAge() const { return m_strAge; }
    void setStrAge(const QString& v) { m_strAge = v; }
    QString strHospnum() const { return m_strHospnum; }
    void setStrHospnum(const QString& v) { m_strHospnum = v; }
    QVariant strIdnum() const { return m_strIdnum; }
    void setStrIdnum(const QVariant& v);
    QString strRoom() const { return m_strRoom; }
    void setStrRoom(const QString& v) { m_strRoom = v; }
    QString strDoctor() const { return m_strDoctor; }
    void setStrDoctor(const QString& v) { m_strDoctor = v; }
    QString strTransdate() const { return m_strTransdate; }
    void setStrTransdate(const QString& v) { m_strTransdate = v; }

    QString strRequestNumber() const { return m_strRequestNumber; }
    void setStrRequestNumber(const QString& v) { m_strRequestNumber = v; }

    /// Draws the unit's next request number into strHnumber: "KS" and the
    /// counter's value before the draw. A missing counter row is a db::Error and
    /// leaves strHnumber empty.
    void strHemoRequesNum();
    QString strHnumber() const { return m_strHnumber; }
    void setStrHnumber(const QString& v) { m_strHnumber = v; }

    /// Stores one summary-of-medicines line: admission number, the five line
    /// values and the line's number. Joins the caller's transaction.
    void SaveSummaryMeds(const QString& idNum, const QString& medicine, const QString& quantity,
                         const QString& dosage, const QString& frequency, const QString& remarks,
                         const QString& rowNumber);
    /// Sets blnCheckSummary (the admission has a saved summary) and CountSummary
    /// (rows of the saved summary, or else of the issued medicines).
    void CheckSummary(const QString& idNum);
    /// What CheckSummary reads, to go with a window's other reads: the saved
    /// summary's lines counted, and the medicines issued. Then judged by the
    /// overload below.
    static QList<hospitaldb::Read> summaryCheckReads(const QString& idNum);
    void CheckSummary(const db::Recordset& savedLines, const db::Recordset& issued);
    bool blnCheckSummary() const { return m_blnCheckSummary; }
    void setBlnCheckSummary(bool v) { m_blnCheckSummary = v; }
    int CountSummary() const { return m_CountSummary; }
    void setCountSummary(int v) { m_CountSummary = v; }

    /// Reads the record status of one log-book entry into Recordstatus ("R": a
    /// result was entered); empty when there is no such entry.
    void CheckRecordstatus(const QString& idNum, const QString& refNum);
    QString Recordstatus() const { return m_Recordstatus; }
    void setRecordstatus(const QString& v) { m_Recordstatus = v; }

    /// Asks "Are You Sure?" and, unless cancelled, cancels the cash transaction
    /// of the reference number.
    void GetPatientIdnum(const QString& refNum);
    QString GetCashPatient() const { return m_GetCashPatient; }
    void setGetCashPatient(const QString& v) { m_GetCashPatient = v; }

    /// Writes one audit-trail line.
    void SaveAuditTrail_UserLogFile(const QString& department, const QString& user, const QString& remarks);

    /// One line of the summary of medicines as the nurse's list holds it.
    struct SummaryLine {
        QString medicine, quantity, dosage, frequency, remarks, rowNumber;
        qint64 id = 0;   ///< the identity its row keeps on screen (session::LineId)
    };
    /// Replaces the admission's saved summary of medicines by the given lines, in
    /// one transaction: a failing line leaves the summary saved before.
    void SaveSummary(const QString& idNum, const QList<SummaryLine>& lines);

protected:
    /// The connection the operations run on: the session's.
    virtual db::Connection& connection();

    void clearCashPatient();
    void clearSheetValues();

private:
    // A text value of the class and the column it is read from.
    struct TextColumn {
        QString clsGlobal::*value;
        const char* column;
    };
    static const TextColumn kSheetColumns[];
    static const TextColumn kCashPatientColumns[];

    QString m_strGlobalIdnum;
    QString m_strGlobalHospnum;
    QString m_strGlobalPatientType;
    QString m_hDialysisNumber;
    QString m_hMachineNumber;
    QString m_hPreviousDryWt;
    QString m_hPreHDWt;
    QString m_hWeightGain;
    QString m_hPostHDWt;
    QString m_hPreHDBP;
    QString m_hPostHDBP;
    QString m_hVascularAccess;
    QString m_hPhysicalFindings;
    QString m_hOrderTargetUF;
    QString m_hOrderOthers;
    QString m_hDialyzer;
    QString m_HNew;
    QString m_hReuse;
    QString m_hHeparin;
    QString m_hDialysisBath;
    QString m_hAdditives;
    QString m_hDialysate;
    QString m_hFlowRate;
    int m_HMonitor = 0;
    bool m_Dialysis = false;
    QString m_hUpdateMonitor;
    QString m_DialysisNumber;
    QString m_filenumber;
    QString m_checkLogbook;
    QString m_checkTBResult;
    QString m_strName;
    QString m_strAccountName;
    QString m_strPaddress;
    QString m_strORRef;
    QString m_strDoc;
    bool m_blnCash = false;
    QString m_strDoctorID;
    QString m_strFirstName;
    QString m_strLastName;
    QString m_strMiddleName;
    QString m_strSex;
    QString m_strCivilStatus;
    QString m_strAge;
    QString m_strHospnum;
    QString m_strIdnum;
    QString m_strRoom;
    QString m_strDoctor;
    QString m_strTransdate;
    QString m_strRequestNumber;
    QString m_strHnumber;
    bool m_blnCheckSummary = false;
    int m_CountSummary = 0;
    QString m_Recordstatus;
    QString m_GetCashPatient;
};

namespace session {

/// The shared instance of clsGlobal that the windows write the audit trail
/// through; created on first use.
clsGlobal& SharedGlobal();

} // namespace session
