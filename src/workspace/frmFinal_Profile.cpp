// The nursing profile tab of the workspace.
#include "frmFinal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include "hospitaldb/procedures/Reads.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/WindowSave.h"
#include "workspace/NursingProfile.h"

namespace {

const char* const kAllergyCaptions[12] = {"Fish (tuna)", "Eggs", "Shrimps", "Crabs", "Chicken", "Salted Fish",
                                          "Anchovy Sauce", "Penicillin", "Aspirin", "Urobison (IVP)", "Pollens",
                                          "House Dust"};
// The position ties code to caption: box 7 reads "Penicillin" and is stored as "M1". Both arrays
// must keep the same twelve entries in the same order, or a saved code comes back under another
// caption.
const char* const kAllergyCodes[12] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "M1", "M2", "M3", "O1", "O2"};
// These boxes have no code table, so the stored code is the position plus one: "Measles" is "1",
// "Asthma" is "12". A caption put in the middle would give every later code a new meaning in
// profiles already stored; the family and social lists work the same way.
const char* const kPastCaptions[18] = {"Measles", "Whooping Cough", "Mumps", "Chicken Pox", "Tonsilitis",
                                       "Scarlet Fever", "Diptheria", "Rhuematic Fever", "Typhoid Fever", "Malaria",
                                       "Pleurisy", "Asthma", "Influenza", "Arthritis", "Amebiasis", "Lues", "Gonorhea",
                                       "Cyphilis"};
const char* const kFamilyCaptions[8] = {"Cancer", "Tuberculosis", "Kidney Disease", "Heart Disease", "Diabetes",
                                        "Henophilia", "Arthritis", "Nervous"};
const char* const kSocialCaptions[3] = {"Smoking", "Alcohol Intake", "Use/Abuse of Prohibited Drugs"};

// The codes of the ticked boxes in index order ("1" for box 0 unless codes are given), padded with empty texts.
QStringList tickedCodes(QCheckBox* const* boxes, int count, int places, const char* const* codes = nullptr) {
    QStringList out;
    // The walk ends once the places are full, so ticks beyond them would be left out. With places
    // 5 and boxes 0 and 7 of the allergies ticked, the result is "F1", "M1" and three empty texts.
    for (int i = 0; i < count && out.size() < places; ++i)
        if (boxes[i]->isChecked())
            out << (codes ? QLatin1String(codes[i]) : QString::number(i + 1));
    // Callers may index up to places without a length check because of this padding;
    // cmdSaveprofile_Click does so with the five allergies.
    while (out.size() < places)
        out << QString();
    return out;
}

// Ticks the box whose code is exactly the text; nothing for any other text.
void tickByCode(QCheckBox* const* boxes, int count, const QString& code, const char* const* codes = nullptr) {
    // An empty code matches no box, since every code has at least one character. Boxes are ticked
    // here but not unticked, so LoadPatientProfile has to clear them first.
    for (int i = 0; i < count; ++i)
        if (code == (codes ? QLatin1String(codes[i]) : QString::number(i + 1)))
            boxes[i]->setChecked(true);
}

// The captions of the codes given, as the nurse reads them ("Eggs, Aspirin"); a code
// no box has is given as it is.
QString captionsOf(const QStringList& given, const char* const* captions, int count, const char* const* codes = nullptr) {
    QStringList out;
    for (const QString& code : given) {
        if (code.trimmed().isEmpty()) continue;
        QString said = code.trimmed();
        // The walk goes on after a match, which is harmless because no caption equals one of the
        // codes. For "M2" said becomes "Aspirin"; a code such as "X9" passes through unchanged.
        for (int i = 0; i < count; ++i)
            if (said == (codes ? QLatin1String(codes[i]) : QString::number(i + 1))) said = QLatin1String(captions[i]);
        out << said;
    }
    return out.join(QStringLiteral(", "));
}

// Enter moves on instead of starting a line.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Key_Return is the main key and Key_Enter the one on the number pad; both have to be
            // caught.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (auto* w = qobject_cast<QWidget*>(watched))
                    w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                // Returning true swallows the key press, so the text box does not see it and
                // starts no new line.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Has to run before the other profile methods, since they use the widgets through the members that
// are set here. Each frame is made before its boxes because it is passed to them as their parent.
void frmFinal::buildProfile(QWidget* tab) {
    Frame6 = ui::make<QGroupBox>(tab, QStringLiteral("Frame6"), 120, 60, 6600, 2400);
    // Each row holds the address of a member pointer, so one loop can both create the box and
    // store it where the rest of the class finds it.
    const struct { QLineEdit** box; const char* name; const char* label; int top; } kHeaderBoxes[] = {
        {&txtImpression, "txtImpression", "Impression:", 180},
        {&txtChiefComplaints, "txtChiefComplaints", "Chief Complaints:", 540},
        {&txtADMDiagnosis, "txtADMDiagnosis", "Admitting Diagnosis:", 900},
        {&txtMannerOfAdmission, "txtMannerOfAdmission", "Manner of Admission:", 1260},
    };
    for (const auto& b : kHeaderBoxes) {
        // mid(3) drops the leading "txt", so "txtImpression" gets the label "lblImpression"; a
        // name in this table needs a three-letter prefix. The 30 added to the top brings the label
        // text level with the text in the box.
        auto* label = ui::make<QLabel>(Frame6, QStringLiteral("lbl") + QLatin1String(b.name).mid(3), 120, b.top + 30, 1800, 255);
        label->setText(QLatin1String(b.label));
        *b.box = ui::make<QLineEdit>(Frame6, QLatin1String(b.name), 1950, b.top, 4500, 315);
        // The header fills them and the profile never saves them: they read as read-only,
        // also once Edit opens the frame around them.
        (*b.box)->setReadOnly(true);
        // Read-only alone leaves the usual white field, so the field colour is set to the window's
        // own colour to show that nothing can be typed here.
        QPalette look = (*b.box)->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        (*b.box)->setPalette(look);
    }
    auto* briefLabel = ui::make<QLabel>(Frame6, QStringLiteral("lblBriefHistory"), 120, 1650, 1800, 255);
    briefLabel->setText(QStringLiteral("Brief History:"));
    txtBriefHistory = ui::make<QPlainTextEdit>(Frame6, QStringLiteral("txtBriefHistory"), 1950, 1620, 4500, 700);

    Frame7 = ui::make<QGroupBox>(tab, QStringLiteral("Frame7"), 120, 2520, 6600, 3000);
    Frame7->setTitle(QStringLiteral("Physical Examinations:"));
    const struct { QPlainTextEdit** box; const char* name; const char* label; } kExam[] = {
        {&txtSkin, "txtSkin", "Skin:"}, {&txtHeadNeck, "txtHeadNeck", "Head/Neck:"}, {&txtThorax, "txtThorax", "Thorax:"},
        {&txtAbdomen, "txtAbdomen", "Abdomen:"}, {&txtExtremeties, "txtExtremeties", "Extremeties:"},
        {&txtLympNodes, "txtLympNodes", "Lymp Nodes:"}, {&txtGenitalia, "txtGenitalia", "Genitalia:"},
        {&txtRectal, "txtRectal", "Rectal:"}, {&txtNeurological, "txtNeurological", "Neurological:"},
    };
    for (int i = 0; i < 9; ++i) {
        // Two columns, five boxes on the left and four on the right. For i = 6 the left edge is
        // 3360 and the top 240 + 1 * 540 = 780.
        const int left = i < 5 ? 120 : 3360, top = 240 + (i % 5) * 540;
        auto* label = ui::make<QLabel>(Frame7, QStringLiteral("lbl") + QLatin1String(kExam[i].name).mid(3), left, top + 30, 1100, 255);
        label->setText(QLatin1String(kExam[i].label));
        *kExam[i].box = ui::make<QPlainTextEdit>(Frame7, QLatin1String(kExam[i].name), left + 1150, top, 2000, 495);
    }
    // Installing a filter does not pass ownership, so the box is also made its parent and the
    // filter goes when the box does.
    txtLympNodes->installEventFilter(new EnterMovesOn(txtLympNodes));

    // Builds one titled frame of tick boxes and stores the frame and its boxes through the
    // reference and the array given. The array must have room for count boxes.
    auto makeList = [this](QGroupBox*& frame, const char* name, const char* title, QWidget* tab, QRect at,
                           QCheckBox** boxes, const char* const* captions, int count, const char* arrayName, int perColumn) {
        frame = ui::make<QGroupBox>(tab, QLatin1String(name), at.x(), at.y(), at.width(), at.height());
        frame->setTitle(QLatin1String(title));
        for (int i = 0; i < count; ++i) {
            // Fills column by column. With perColumn 6, box 7 is in column 1, row 1: left 120 +
            // 2100 = 2220, top 240 + 270 = 510.
            boxes[i] = ui::make<QCheckBox>(frame, QStringLiteral("%1(%2)").arg(QLatin1String(arrayName)).arg(i),
                                           120 + (i / perColumn) * 2100, 240 + (i % perColumn) * 270, 2050, 255);
            boxes[i]->setText(QLatin1String(captions[i]));
        }
    };
    makeList(Frame8, "Frame8", "Past History:", tab, {6840, 0, 6600, 1890}, chkPh, kPastCaptions, 18, "chkPh", 6);
    makeList(Frame9, "Frame9", "Allergies:", tab, {6840, 1920, 6600, 1950}, chkAllergy, kAllergyCaptions, 12, "chkAllergy", 5);
    // The third allergy column starts at 120 + 2 * 2100 = 4320 and holds just two boxes, which end
    // at 765; this text box takes the room left under them.
    txtAllergyOthers = ui::make<QPlainTextEdit>(Frame9, QStringLiteral("txtAllergyOthers"), 4320, 1000, 2150, 850);
    makeList(Frame10, "Frame10", "Personal and Social History:", tab, {6840, 3930, 3240, 1100}, chkPSH, kSocialCaptions, 3,
             "chkPSH", 3);
    // One column has the whole frame, so the boxes are widened from 2050 to 3000 to show the
    // longest caption in full.
    for (int i = 0; i < 3; ++i)
        chkPSH[i]->resize(ui::twips(3000), chkPSH[i]->height());
    makeList(Frame11, "Frame11", "Family History:", tab, {10140, 3930, 3300, 1500}, chkFH, kFamilyCaptions, 8, "chkFH", 4);
    // The spacing of makeList would put the second column at 2220 to 4270, outside this frame of
    // 3300. With steps of 1560 it runs from 1680 to 3220, and rows of 240 end at 1200, just above
    // the text box at 1230.
    for (int i = 0; i < 8; ++i)
        chkFH[i]->setGeometry(ui::twipsRect(120 + (i / 4) * 1560, 240 + (i % 4) * 240, 1540, 240));
    txtFMOthers = ui::make<QPlainTextEdit>(Frame11, QStringLiteral("txtFMOthers"), 120, 1230, 3060, 250);

    // The limits 5, 4 and 4 are the places profileTyped has for these lists, so they must change
    // together. The social list has three boxes for three places and needs no limit. toggled also
    // fires when code sets a box, so ticks made while loading pass through the same check.
    for (int i = 0; i < 12; ++i)
        connect(chkAllergy[i], &QCheckBox::toggled, this, ui::guarded([this, i] { limitTicks(chkAllergy, 12, 5, "Choose only Five", i); }));
    for (int i = 0; i < 18; ++i)
        connect(chkPh[i], &QCheckBox::toggled, this, ui::guarded([this, i] { limitTicks(chkPh, 18, 4, "Choose only Four", i); }));
    for (int i = 0; i < 8; ++i)
        connect(chkFH[i], &QCheckBox::toggled, this, ui::guarded([this, i] { limitTicks(chkFH, 8, 4, "Choose only Four", i); }));

    // Editing is reachable: Edit opens the frames, Save stores them.
    cmdEdit = ui::make<QPushButton>(tab, QStringLiteral("cmdEdit"), 6840, 5100, 1100, 400);
    cmdEdit->setText(QStringLiteral("&Edit"));
    cmdSaveprofile = ui::make<QPushButton>(tab, QStringLiteral("cmdSaveprofile"), 8000, 5100, 1100, 400);
    cmdSaveprofile->setText(QStringLiteral("&Save"));
    cmdEXitProfile = ui::make<QPushButton>(tab, QStringLiteral("cmdEXitProfile"), 9160, 5100, 1100, 400);
    ui::showExitPicture(cmdEXitProfile);
    // In a dialog, push buttons are auto-default from the start, and Enter in a field could press
    // one of them.
    for (QPushButton* b : {cmdEdit, cmdSaveprofile, cmdEXitProfile})
        b->setAutoDefault(false);
    // The older second Edit and the other findings' box lie outside the shown area: never seen, so hidden.
    cmdUpdate = ui::make<QPushButton>(tab, QStringLiteral("cmdUpdate"), 6840, 9000, 1100, 400);
    cmdUpdate->setText(QStringLiteral("&Edit"));
    cmdUpdate->setEnabled(false);
    cmdUpdate->hide();
    // Hidden but still in use: the loader puts the OtherPE column into it and profileTyped reads
    // it back, so the stored text travels through a save without being shown.
    txtOtherPE = ui::make<QLineEdit>(tab, QStringLiteral("txtOtherPE"), 120, 9000, 6000, 315);
    txtOtherPE->hide();
    connect(cmdEdit, &QPushButton::clicked, this, ui::guarded([this] { setProfileEditable(true); }));
    connect(cmdSaveprofile, &QPushButton::clicked, this, ui::guarded([this] { cmdSaveprofile_Click(); }));
    // With a patient text that begins with a space the button does nothing; an empty text does not
    // begin with one, so the exit goes ahead.
    connect(cmdEXitProfile, &QPushButton::clicked, this, ui::guarded([this] {
        if (!txtPatient->text().startsWith(QLatin1Char(' ')))
            cmdExit_Click();
    }));
}

// Disabling a group box disables all it holds. The three buttons are children of the tab and not
// of a frame, so they stay usable while the frames are closed. Boxes can still be filled from code
// then, which is how a profile loads into closed frames.
void frmFinal::setProfileEditable(bool on) {
    for (QGroupBox* frame : {Frame6, Frame7, Frame8, Frame9, Frame10, Frame11})
        frame->setEnabled(on);
}

// Runs after the box has changed, so the count includes the new tick. A sixth allergy gives ticked
// = 6 against limit 5: the message appears and that box is taken back.
void frmFinal::limitTicks(QCheckBox* const* boxes, int count, int limit, const char* message, int index) {
    int ticked = 0;
    for (int i = 0; i < count; ++i)
        ticked += boxes[i]->isChecked() ? 1 : 0;
    if (ticked <= limit)
        return;
    ui::MsgBox(QLatin1String(message), ui::OkOnly);
    // This fires toggled again and re-enters the method, which then counts no more than the limit
    // and returns without a second message.
    boxes[index]->setChecked(false);
}

// The patient, the stay's profile and the patient's allergies; the rows the
// save compares against are among them.
QList<hospitaldb::Read> frmFinal::profileReads() const {
    // The order is a contract with LoadPatientProfile, which reads by position: 0 is the patient,
    // 1 the stay's profile and 2 the allergies. A new read placed before these would shift them
    // all.
    QList<hospitaldb::Read> reads{hospitaldb::Read::query(LUMORA_User::clsPatientSearch::PatientQuery(txtPno->text()))};
    for (const db::Statement& q : workspace::nursingProfileQueries(txtPno->text(), txtId->text()))
        reads << hospitaldb::Read::query(q);
    return reads;
}

// Reads and fills in one go; a caller that already has the rows in the order of profileReads can
// use the other overload and spare the database trip.
void frmFinal::LoadPatientProfile() { LoadPatientProfile(hospitaldb::readAll(session::db(), profileReads())); }

// Fills in layers: everything is emptied, the patient master gives the first five allergy codes,
// the stay's profile fills notes and histories, and the allergy row then replaces the codes. The
// rows themselves are kept at the end for the save.
void frmFinal::LoadPatientProfile(const QList<db::Recordset>& read) {
    // Clear first: nothing of another patient's profile may stay, the codes kept for the save included.
    for (QCheckBox* box : chkAllergy) box->setChecked(false);
    for (QCheckBox* box : chkPh) box->setChecked(false);
    for (QCheckBox* box : chkFH) box->setChecked(false);
    for (QCheckBox* box : chkPSH) box->setChecked(false);
    // This order is shared with the column names below, with profileTyped and with the field names
    // in profileTried. Moving one entry in just one of them would put a note under another
    // heading.
    QPlainTextEdit* const notes[] = {txtBriefHistory, txtSkin, txtHeadNeck, txtThorax, txtAbdomen, txtExtremeties,
                                     txtLympNodes, txtGenitalia, txtRectal, txtNeurological};
    for (QPlainTextEdit* box : notes) box->clear();
    txtAllergyOthers->clear();
    txtFMOthers->clear();
    txtOtherPE->clear();
    for (QString& code : m_allergyCodes) code.clear();

    session::State& s = session::state();
    // Without a signed-in user the patient master is skipped, and the codes can come from the
    // allergy row alone.
    if (s.CurrentUser) {
        LUMORA_User::clsPatientSearch& search = s.CurrentUser->lumoraclasses().clsPatientSearch;
        // PatientMaster is read after ValidatePatient has accepted the row; if it refuses, the
        // codes stay empty at this point.
        if (search.ValidatePatient(read[0])) {
            const auto& m = search.PatientMaster;
            const QString fromMaster[5] = {m.Allergy1.Code, m.Allergy2.Code, m.Allergy3.Code, m.Allergy4.Code, m.Allergy5.Code};
            for (int i = 0; i < 5; ++i) {
                m_allergyCodes[i] = fromMaster[i];
                tickByCode(chkAllergy, 12, m_allergyCodes[i], kAllergyCodes);
            }
        }
    }

    const db::Recordset& profile = read[1];
    // A stay without a profile leaves the fields as the clearing above left them, ready for a
    // first entry.
    if (!profile.Eof()) {
        const char* const columns[] = {"briefhistory", "PEskin", "PEheadneck", "PEthorax", "PEabdomen", "PEextremeties",
                                       "PElympnodes", "PEgenitalia", "PErectal", "PEneurological"};
        for (int i = 0; i < 10; ++i)
            notes[i]->setPlainText(profile.text(QLatin1String(columns[i])));
        txtFMOthers->setPlainText(profile.text("FMOthers"));
        txtOtherPE->setText(profile.text("OtherPE"));
        // The number in the column name is a place, not a box: PH1 holding "12" ticks box 11,
        // "Asthma".
        for (int i = 1; i <= 4; ++i)
            tickByCode(chkPh, 18, profile.text(QStringLiteral("PH%1").arg(i)));
        for (int i = 1; i <= 4; ++i)
            tickByCode(chkFH, 8, profile.text(QStringLiteral("FH%1").arg(i)));
        for (int i = 1; i <= 3; ++i)
            tickByCode(chkPSH, 3, profile.text(QStringLiteral("PSH%1").arg(i)));
    }

    const db::Recordset& allergies = read[2];
    if (!allergies.Eof()) {
        // The row replaces all twelve codes, those from the patient master included, and an empty
        // column empties its slot. AllergyID1 goes to slot 0; slots 5 to 11 are the ones
        // profileTyped hands on.
        for (int i = 0; i < 12; ++i)
            m_allergyCodes[i] = allergies.text(QStringLiteral("AllergyID%1").arg(i + 1));
        txtAllergyOthers->setPlainText(allergies.text("Others"));
    }
    // A box that is already ticked does not fire toggled again, so a code found in both sources is
    // not checked against the limit twice.
    for (const QString& code : m_allergyCodes)
        tickByCode(chkAllergy, 12, code, kAllergyCodes);
    // mid(1) drops the patient, leaving the results of nursingProfileQueries in their own order.
    // They must come from the same read that filled the screen, because the save compares the
    // stored rows with them.
    m_profileRead = workspace::nursingProfileRows(read.mid(1));
}

// Takes everything from the widgets and m_allergyCodes without touching the database, so it can be
// called at any time after buildProfile.
workspace::NursingProfile frmFinal::profileTyped() const {
    workspace::NursingProfile p;
    p.hospNum = txtPno->text();
    p.idNum = txtId->text();
    // Codes come out in box order, not in the order they were stored: "F3", "F1" loaded is "F1",
    // "F3" here.
    p.allergies = tickedCodes(chkAllergy, 12, 5, kAllergyCodes);
    p.allergyOthers = txtAllergyOthers->toPlainText();
    // The ticks fill five places; the codes in the seven further slots go along just as they were
    // loaded.
    for (int i = 5; i < 12; ++i) p.moreAllergies << m_allergyCodes[i];
    for (QPlainTextEdit* box : {txtBriefHistory, txtSkin, txtHeadNeck, txtThorax, txtAbdomen, txtExtremeties,
                                txtLympNodes, txtGenitalia, txtRectal, txtNeurological})
        p.notes << box->toPlainText();
    p.past = tickedCodes(chkPh, 18, 4);
    p.social = tickedCodes(chkPSH, 3, 3);
    p.family = tickedCodes(chkFH, 8, 4);
    p.familyOthers = txtFMOthers->toPlainText();
    p.otherFindings = txtOtherPE->text();
    return p;
}

// Turns a profile into named fields in readable words, for comparing and for messages. The typed
// and the stored profile both go through here, so a difference between two results comes from the
// values and not from the wording.
session::Tried frmFinal::profileTried(const workspace::NursingProfile& p) {
    static const char* const kNotes[] = {"the brief history", "the skin",        "the head and neck", "the thorax",
                                         "the abdomen",       "the extremities", "the lymph nodes",   "the genitalia",
                                         "the rectal",        "the neurological"};
    session::Tried t;
    // Both allergy lists become one text and empty places drop out: "F2" with four empty places
    // and a further "M2" gives "Eggs, Aspirin".
    t.header << session::Field{QStringLiteral("the allergies"),
                               captionsOf(p.allergies + p.moreAllergies, kAllergyCaptions, 12, kAllergyCodes)}
             << session::Field{QStringLiteral("the other allergies"), p.allergyOthers};
    // value(i) gives an empty text where a profile has fewer than ten notes, so a short list does
    // not read out of range.
    for (int i = 0; i < 10; ++i) t.header << session::Field{QLatin1String(kNotes[i]), p.notes.value(i)};
    t.header << session::Field{QStringLiteral("the other findings"), p.otherFindings}
             << session::Field{QStringLiteral("the past history"), captionsOf(p.past, kPastCaptions, 18)}
             << session::Field{QStringLiteral("the personal and social history"), captionsOf(p.social, kSocialCaptions, 3)}
             << session::Field{QStringLiteral("the family history"), captionsOf(p.family, kFamilyCaptions, 8)}
             << session::Field{QStringLiteral("the other family illnesses"), p.familyOthers};
    return t;
}

// A save found stored after the profile changed: the changes are named, and the
// next save makes them on the stay's one profile.
session::WindowSave::StoredSince frmFinal::profileStoredSince() const {
    const session::Tried now = profileTried(profileTyped());
    const session::Matched m = session::match(m_profileSave->held(), now);
    const QString stored = QStringLiteral("the nursing profile of visit %1").arg(txtId->text().trimmed());
    // With nothing changed since the stored save, the second text stays empty and just the visit
    // is named.
    if (m.headerChanged.isEmpty()) return {stored, {}};
    return {stored, session::changesSaid(m_profileSave->held().header(), now.header, m.headerChanged) +
                        QStringLiteral(", which Save changes on that profile")};
}

void frmFinal::cmdSaveprofile_Click() {
    // Taken once, so that what is checked, saved and copied back at the end is the same profile.
    const workspace::NursingProfile p = profileTyped();
    // Stays false when an error is shown or the save is refused, and the steps after a success are
    // then skipped.
    bool saved = false;
    // Allergies and profile stand or fall together; the later of two workstations is asked before it
    // replaces what the other saved. The nurse signed in now writes it, not an earlier validation.
    ui::runShowingErrors([&] {
        const QString employee = session::CurrentEmployeeCode();
        try {
            // The save is given the rows read at load time for its comparison, and a function
            // through which it does its writing. That function first checks a save held from
            // before, then passes the write on to m_profileSave.
            saved = workspace::saveNursingProfile(
                session::db(), p, m_profileRead, employee, [&](const std::function<void()>& once) {
                    // The profile a stored save holds, changed or removed elsewhere since: refused in
                    // words. (Over a save in doubt its receipt answers first.)
                    if (!m_profileSave->held().empty() && !m_profileSave->inDoubt()) {
                        // Read afresh inside the save, not taken from the screen. No profile means
                        // it was removed; any field that differs from the held one means it was
                        // changed.
                        const auto now = workspace::readStoredProfile(session::db(), p.hospNum, p.idNum);
                        if (!now || session::match(m_profileSave->held(), profileTried(*now)).anyChange())
                            throw session::ChangedElsewhere(
                                QStringLiteral("The nursing profile of visit %1").arg(p.idNum.trimmed()));
                    }
                    return m_profileSave->run(employee, once, p);
                });
        } catch (const session::ChangedElsewhere& e) {
            // What is typed stays; Save again saves it over the profile as it is now.
            m_profileSave->forgetHeld();
            // The new rows become the basis of comparison for the next Save. The text boxes are
            // left alone, so the nurse keeps what was typed.
            m_profileRead = workspace::readNursingProfile(session::db(), p.hospNum, p.idNum);
            ui::MsgBox(e.message(), ui::IconWarning);
        }
    });
    // The frames stay open here, so the nurse can correct the entry or try again.
    if (!saved)
        return;
    // Brings the first five codes in line with what was stored, empty places included. The other
    // slots were saved as they stood and need no copy.
    for (int i = 0; i < 5; ++i) m_allergyCodes[i] = p.allergies[i];
    ui::MsgBox(QStringLiteral("Patient Profile successfully save.."), ui::OkOnly + ui::IconInformation, QStringLiteral("Message"));
    setProfileEditable(false);
}
