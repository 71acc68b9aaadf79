#pragma once
// The patient list's refresh timer, fired as if its five minutes had passed.
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "patients/frmHemoPatients.h"

namespace testsupport {

/// Lets the list's timer fire once and waits for its reload; true when the list reloaded.
inline bool fireRefreshTimer(frmHemoPatients& list) {
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-6 * 60);
    list.LastLoadAt = stale;
    list.Timer1->start(1);
    QElapsedTimer waited;
    waited.start();
    while (list.LastLoadAt == stale && waited.elapsed() < 5000)
        QTest::qWait(5);
    list.Timer1->start(60000);
    return list.LastLoadAt != stale;
}

} // namespace testsupport
