/*
 * Checks the deceased-patient notice: its fixed texts and child widgets as they stand after
 * construction, and the button and key that end its modal run. The closing action is queued
 * through whenModal before exec(), because exec() does not return until the window is closed.
 */
#include "patients/frmMessage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "support/WidgetDriver.h"

using namespace testsupport;

TEST(frmMessage, ShowsTheDeceasedNotice) {
    frmMessage w;
    EXPECT_EQ(w.objectName(), "frmMessage");
    EXPECT_EQ(w.windowTitle(), " ");
    EXPECT_EQ(find<QLabel>(&w, "Label1")->text(),
              "Unable to proceed Register, Computer show's that the Patient is already deceased");
    EXPECT_EQ(find<QLabel>(&w, "lblPatientName")->text(), "Name");
    EXPECT_EQ(find<QPushButton>(&w, "cmdClose")->text(), "&Close");
    EXPECT_NE(find<QLabel>(&w, "Picture5"), nullptr);
    EXPECT_NE(find<QGroupBox>(&w, "Frame1"), nullptr);
}

TEST(frmMessage, CloseOrEscEndsTheModalNotice) {
    const struct { const char* why; std::function<void(QWidget*)> act; } kCases[] = {
        {"Close", [](QWidget* d) { click(find<QPushButton>(d, "cmdClose")); }},
        {"Esc", [](QWidget* d) { pressKey(d, Qt::Key_Escape); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmMessage w;
        w.lblPatientName->setText(QStringLiteral("DELA CRUZ , JUAN P"));
        // Set only inside the callback, so the check after exec() also proves that the modal
        // window met there was this one.
        bool wasModal = false;
        whenModal([&](QWidget* d) {
            wasModal = d == &w && w.isModal();
            c.act(d);
        });
        w.exec();
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(w.isVisible());
    }
}
