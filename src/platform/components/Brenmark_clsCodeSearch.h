#pragma once
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>

namespace db {
class Connection;
class Recordset;
}

namespace Brenmark {

/// One entry picked from a list: its fields by the names its list gives them.
class CodeRecord {
public:
    /// The field's text; "" when the entry has no such field or nothing was picked.
    QString operator[](const QString& field) const { return m_fields.value(field.toLower()); }
    QString ResultCode() const { return (*this)[QStringLiteral("ResultCode")]; }
    bool isEmpty() const { return m_fields.isEmpty(); }

private:
    friend class clsCodeSearch;
    QHash<QString, QString> m_fields;   // lower-case names
};

/// The code search of the hospital's classes: finds the entry of one list for a
/// typed code, or lets the user pick one, and keeps it in that list's record
/// until the next search of the list.
///
/// Each list is one row of a table (Brenmark_clsCodeSearch.cpp): its number, the
/// picker's title and one query whose first column is the code (ResultCode), the
/// second what the picker shows beside it, and further columns the record's other
/// fields. The query takes the search text twice: exact code, then a LIKE pattern.
class clsCodeSearch {
public:
    using ConnectionSource = std::function<db::Connection*()>;
    explicit clsCodeSearch(ConnectionSource source);

    /// True when the typed code is an entry of the list (letter case aside), or
    /// when the user picked one from the entries whose code or name holds the
    /// text (all entries for an empty text); the entry is then in record(kind).
    /// False when nothing matched or the picker was cancelled; the record then
    /// keeps its previous entry. An unknown list number is false.
    bool SearchListing(const QString& text, int kind);
    /// The last SearchListing found no entry at all (no list was shown), as
    /// against a list the user closed without a choice.
    bool NothingFound = false;

    const CodeRecord& record(int kind) const;
    const CodeRecord& AddressRecord() const { return record(0); }
    const CodeRecord& DoctorRecord() const { return record(1); }
    const CodeRecord& ReligionRecord() const { return record(2); }
    const CodeRecord& CompanyRecord() const { return record(3); }
    const CodeRecord& DietRecord() const { return record(6); }
    const CodeRecord& NationalityRecord() const { return record(7); }
    /// Dosage code (ResultCode), Dosage and Frequency, the quantity it charges.
    const CodeRecord& DosageRecord() const { return record(16); }
    /// The exam lists: exam code (ResultCode), the exam's name under the list's own
    /// field (AudioExam, CTExam, HSExam, LabExam, NuclearExam, PTExam, RTSExam,
    /// Ultraexam, XrayExam), the rates by price class RateA to RateJ, and for the
    /// laboratory its section (LabSectionID).
    const CodeRecord& AudioExamRecord() const { return record(12); }
    const CodeRecord& CTExamRecord() const { return record(14); }
    const CodeRecord& HSExamRecord() const { return record(17); }
    const CodeRecord& LABExamRecord() const { return record(18); }
    const CodeRecord& NuclearExamRecord() const { return record(20); }
    const CodeRecord& PTExamRecord() const { return record(23); }
    const CodeRecord& RTSExamRecord() const { return record(25); }
    const CodeRecord& UltraSoundRecord() const { return record(27); }
    const CodeRecord& XRayExamRecord() const { return record(29); }
    /// Service code (ResultCode), OtherRevenue, Fixrate ("Y" a fixed rate) and the
    /// rates by price class RateA to RateJ and rateK.
    const CodeRecord& OtherRevenueRecord() const { return record(21); }

    /// The department whose services list 21 offers; set before searching it.
    QString OtherSectionID;
    /// Set by the requesting-doctor boxes before their search; it changes nothing.
    bool SearchMode = false;

    /// Chooses a row of the candidates (code, shown text, fields...) for a list:
    /// its index, or -1 to cancel. The default shows the pick list; tests set their own.
    using Picker = std::function<int(const QString& title, const db::Recordset& candidates)>;
    /// Installs the picker of every later search and returns the one it replaces;
    /// an empty function restores the pick list.
    static Picker setPicker(Picker picker);
    /// What the pick list shows of the candidates: headings, the candidates' column
    /// under each (by index) and its width in twips. By default the code and the text beside it.
    struct PickColumn {
        QString heading;
        int column;
        int width;
    };
    using PickColumns = QList<PickColumn>;

    /// Lets the user choose one of the candidates through the installed picker (the
    /// pick list by default): its index, or -1. The drug pick list uses it too. The
    /// list opens on the candidate the typed text names or begins (by the code in
    /// the candidates' column codeColumn), else on the first that holds it, and
    /// with no candidate highlighted when it names none: Enter takes only what is
    /// highlighted.
    static int pick(const QString& title, const db::Recordset& candidates, const PickColumns& shown = {},
                    const QString& typed = {}, int codeColumn = 0);
    /// The one candidate whose code is the typed text (any case) is taken without a
    /// list; otherwise as pick.
    static int pickTyped(const QString& title, const db::Recordset& candidates, const QString& typed,
                         const PickColumns& shown = {}, int codeColumn = 0);

private:
    ConnectionSource m_source;
    std::map<int, CodeRecord> m_records;
};

} // namespace Brenmark
