// The charge slips a stay was given since a moment of a test, and what each holds,
// read back from the database: the lines posted on it (net of nothing: a line
// cancelled still shows) and the units its stock lines issued.
#pragma once
#include <QString>
#include <QStringList>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "SaveRoads.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/frmCharge.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

namespace saveroads {

struct StaySlips {
    testsupport::TestDb& db;
    QString idNum;
    QStringList before;   // the stay's slips at mark()

    QStringList all() const {
        QStringList slips;
        const db::Recordset rs =
            db.query("select ChargeSlip from Hemodialysis..tbKidneyChargeSlipNumber where IdNum = ?", {idNum});
        for (int r = 0; r < rs.RecordCount(); ++r) slips << rs.value(r, 0).toString();
        return slips;
    }
    void mark() { before = all(); }
    // The slips given since mark().
    QStringList since() const {
        QStringList slips = all();
        slips.removeIf([this](const QString& s) { return before.contains(s); });
        return slips;
    }
    // "21004 x 3 = 1920.00" for each line posted on the slip, in order of item.
    QStringList lines(const QString& slip) const {
        QStringList out;
        const db::Recordset rs = db.query("select ItemID, Quantity, Amount from Hemodialysis..vwKidneyChargeLines "
                                          "where IdNum = ? and RefNum = ? and Status = 'X' order by ItemID",
                                          {idNum, slip});
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << QStringLiteral("%1 x %2 = %3")
                       .arg(rs.value(r, 0).toString().trimmed())
                       .arg(rs.value(r, 1).toDouble())
                       .arg(rs.value(r, 2).toDouble(), 0, 'f', 2);
        return out;
    }
    // The units of `item` that the slips' stock lines issued.
    double issued(const QStringList& slips, const QString& item) const {
        double units = 0;
        for (const QString& slip : slips)
            units += db.scalar("select coalesce(sum(Quantity), 0) from Inventory..tbInvStockCard where IdNum = ? and "
                               "RefNum = ? and ItemID = ?",
                               {idNum, slip, item})
                         .toDouble();
        return units;
    }

    // The slips of a change's road once Save was pressed as told: the stored try's
    // slip holds what it held, the one slip after it (none when `then` is empty)
    // only what was left to save, and the stock lines issued `units` of `item`.
    void expect(const QString& storedSlip, const QStringList& stored, const QStringList& then, const QString& item,
                double units) const {
        const QStringList slips = since();
        ASSERT_EQ(slips.size(), then.isEmpty() ? 1 : 2) << slips.join(' ').toStdString();
        ASSERT_TRUE(slips.contains(storedSlip)) << storedSlip.toStdString();
        EXPECT_EQ(lines(storedSlip), stored) << "the stored slip, once";
        if (!then.isEmpty()) {
            EXPECT_EQ(lines(slips[slips.front() == storedSlip ? 1 : 0]), then) << "what was left, once";
        }
        EXPECT_EQ(issued(slips, item), units);
    }
};

// The lines a charge window's entry grid shows: "21004 x 3 = 1920".
inline QStringList onScreen(frmCharge& w) {
    QStringList out;
    const ui::FlexGrid& g = *w.mshflexEntry;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 2).trimmed().isEmpty())
            out << QStringLiteral("%1 x %2 = %3").arg(g.TextMatrix(r, 2), g.TextMatrix(r, 5), g.TextMatrix(r, 7));
    return out;
}

// A charging road's changes name the stored try's slip in their words ("charge
// slip C12K: ..."), known once that try drew it, and find it printed after them, as
// after its save. `storedSlip` and `lastPrinted` are the road's own.
inline void nameTheStoredSlip(SaveRoad& road, StaySlips& slips, QString& storedSlip, QString& lastPrinted) {
    for (size_t k = 0; k < road.changes.size(); ++k) {
        SaveRoad::Change& c = road.changes[k];
        c.make = [&road, &slips, &storedSlip, k, make = c.make, held = c.stored] {
            const QStringList stored = slips.since();
            ASSERT_EQ(stored.size(), 1) << "the try in doubt, stored";
            storedSlip = stored.front();
            make();
            road.changes[k].stored = QStringLiteral("charge slip %1: %2").arg(storedSlip, held);
        };
    }
    road.storedShown = [&storedSlip, &lastPrinted](testsupport::ModalAnswers& a) {
        a.drive(QStringLiteral("Print ChargeSlip"), [&storedSlip, &lastPrinted](QWidget* viewer) {
            EXPECT_EQ(session::state().PostingReferenceNum, storedSlip);
            lastPrinted = storedSlip;
            viewer->close();
        });
    };
}

// A posting stored, then the read of its slip refused (a table the slip reads has
// gone): the nurse is told that the charges are stored on that slip and where it
// prints again, never that nothing changed; and it prints again from there. Saved
// at once, and found stored at the next Save. `window` is the road's open window;
// `before` answers what the window shows after its save before its slip (none: nothing).
inline void slipUnreadAfterItsSave(SavesOverTheNetwork& t, const SaveRoad& road, const std::function<frmCharge*()>& window,
                                   const std::function<void(testsupport::ModalAnswers&)>& before = {}) {
    const struct {
        const char* why;
        bool inDoubtFirst;
    } kCases[] = {{"saved at once", false}, {"found stored at the next Save", true}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        int rows = 0;
        if (k.inDoubtFirst) {
            rows = t.saveInDoubt(road, testsupport::Relay::Cut::AfterCommit);
        } else {
            road.open();
            rows = road.rows();
        }
        if (::testing::Test::HasFailure()) return;
        // The slip reads the audiometry catalogue too, which the postings of the roads never touch.
        t.db.exec("alter table Build_File..tbcoAudioExam rename to tbcoaudioexam_away");
        QString told;
        t.save(road, [&](testsupport::ModalAnswers& a) {
            if (k.inDoubtFirst) a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
            if (before) before(a);
            // (The slip's viewer shows, fails its read and closes itself.)
            a.drive(QStringLiteral("The charges are saved: they are stored on charge slip"), [&told](QWidget* box) {
                told = testsupport::modalText(box);
                box->close();
            });
        });
        t.db.exec("alter table Build_File..tbcoaudioexam_away rename to tbcoaudioexam");
        const QString slip = session::state().PostingReferenceNum;
        EXPECT_EQ(road.rows(), rows + 1) << "stored once";
        EXPECT_TRUE(told.contains(QStringLiteral("charge slip %1.").arg(slip))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("List of Charges Entered and press Re-print ChargeSlip")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String("nothing changed"))) << told.toStdString();
        road.expectSaved();
        // Where the words say: a line of the slip in the list, and Re-print ChargeSlip.
        frmCharge* w = window();
        int row = 0;
        for (int r = 1; r < w->mshflexList->Rows() && !row; ++r)
            if (w->mshflexList->TextMatrix(r, 6).trimmed() == slip) row = r;
        ASSERT_GT(row, 0) << "the slip's line is listed";
        w->mshflexList->setRow(row);
        w->mshflexList_Click();   // the line chosen: its commands show
        {
            testsupport::RealMessageBoxes real;
            testsupport::ModalAnswers answers;
            answers.drive(QStringLiteral("RE-Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
            QTest::mouseClick(w->vkcmdOption[0], Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000)) << "the slip printed again";
        }
        road.drop();
    }
}

// A line removed from the middle of a charge window's entry grid, lines below it,
// after a save whose answer was lost: the three lines `three` typed and saved, the
// try stored on slip S, the middle line removed as the nurse removes it (chosen,
// Delete, Yes) and the last one raised by a unit. Each row keeps its line's identity
// (read before and after the removal), the words name what S holds (`stored`, after
// "charge slip S: ") and what is left (`left`), and Save as told posts only that:
// S holds `onStored` once, the one slip after it `onNext`. `saved` answers what the
// window shows after its save as told.
struct MiddleRemoval {
    QList<charging::ChargeLine> three;
    QString stored, left;
    QStringList onStored, onNext;
    std::function<void(testsupport::ModalAnswers&)> saved;
};
inline void middleLineRemoved(SavesOverTheNetwork& t, const SaveRoad& road, const std::function<frmCharge*()>& window,
                              StaySlips& slips, const MiddleRemoval& m) {
    using testsupport::ModalAnswers;
    road.open();
    if (::testing::Test::HasFatalFailure()) return;
    frmCharge& w = *window();
    ui::FlexGrid& g = *w.mshflexEntry;
    const charging::ChargeColumns col = w.entry().columns();
    w.entry().setUp();
    charging::appendLines(g, m.three, col);
    const QStringList shown = t.save(road, SavesOverTheNetwork::told(db::outcomeUnknownMessage(), road), [&t] {
        t.relay().cutAtNextCommit(testsupport::Relay::Cut::AfterCommit);
        t.relay().holdOff();
    });
    t.relay().letIn();
    EXPECT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
    const QStringList stored = slips.since();
    ASSERT_EQ(stored.size(), 1) << "the try in doubt, stored";
    const QString slip = stored.front();
    const qint64 ids[] = {g.RowData(1), g.RowData(2), g.RowData(3)};
    EXPECT_TRUE(ids[0] && ids[1] && ids[2] && ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2])
        << "each line took an identity of its own";
    g.setRow(2);
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        answers.click(QStringLiteral("Are you sure to delete the request?"), QStringLiteral("Yes"));
        QTest::mouseClick(w.vkCommand1[8], Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 10000));
    }
    ASSERT_EQ(g.TextMatrix(1, col.item).trimmed(), m.three[0].item);
    ASSERT_EQ(g.TextMatrix(2, col.item).trimmed(), m.three[2].item) << "the line below moved up";
    EXPECT_EQ(g.RowData(1), ids[0]) << "the line above keeps its identity";
    EXPECT_EQ(g.RowData(2), ids[2]) << "the line below keeps its identity in its new row";
    EXPECT_EQ(g.RowData(3), 0) << "the empty row holds no line";
    g.setTextMatrix(2, col.quantity, QStringLiteral("2"));
    g.setTextMatrix(2, col.amount, QString::number(2 * m.three[2].amount.toDouble(), 'f', 0));
    const QString words = db::earlierSaveStoredSplitMessage(QStringLiteral("charge slip %1: %2").arg(slip, m.stored), m.left);
    const QStringList again = t.save(road, [&words](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
    });
    EXPECT_TRUE(again.contains(words)) << again.join(" | ").toStdString();
    t.save(road, m.saved);
    const QStringList all = slips.since();
    ASSERT_EQ(all.size(), 2) << all.join(' ').toStdString();
    EXPECT_EQ(slips.lines(slip), m.onStored) << "the stored slip, once";
    EXPECT_EQ(slips.lines(all[all.front() == slip ? 1 : 0]), m.onNext) << "only the units added, once";
    road.drop();
}

} // namespace saveroads
