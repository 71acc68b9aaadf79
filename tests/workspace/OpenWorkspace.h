#pragma once
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "session/Session.h"
#include "workspace/frmFinal.h"

namespace workspacetest {

/// Opens the workspace as an opener does and lets its header timer fire.
inline void openFor(frmFinal& w, const char* idNum, const char* hospNum, const char* type) {
    session::State& s = session::state();
    s.CurrentIdNum = QLatin1String(idNum);
    s.CurrentHospNum = QLatin1String(hospNum);
    s.CurrentPatientType = QLatin1String(type);
    w.openForCurrentPatient(false);
    for (int i = 0; i < 5 && w.Timer1->isActive(); ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(w.Timer1->isActive()) << "the header is loaded once the event loop runs";
}

} // namespace workspacetest
