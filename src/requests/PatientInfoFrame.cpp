/*
 * Builds the patient frame from a table of places and hands the value labels back through the
 * caller's span, for the caller to fill in.
 */
#include "PatientInfoFrame.h"

#include <QGroupBox>
#include <QLabel>

#include "platform/ui/Twips.h"

namespace requests {

QGroupBox* makePatientInfoFrame(QWidget* parent, int left, int top, int width, int height,
                                std::initializer_list<PatInfoPlace> places, std::span<QLabel*> labels) {
    auto* frame = ui::make<QGroupBox>(parent, QStringLiteral("fraPatInfo"), left, top, width, height);
    frame->setTitle(QStringLiteral("Patient Information"));
    for (const PatInfoPlace& p : places) {
        auto* caption = ui::make<QLabel>(frame, ui::indexedName("lblCaption", p.index), p.left, p.top, p.captionWidth, 285);
        caption->setText(QString::fromLatin1(p.caption));
        // The value starts where its caption ends: left 120 with captionWidth 900 puts it at 1020.
        QLabel* value = ui::make<QLabel>(frame, ui::indexedName("lblPatInfo", p.index), p.left + p.captionWidth, p.top,
                                         p.width, 285);
        value->setFrameShape(QFrame::Box);
        value->setAutoFillBackground(true);
        value->setStyleSheet(QStringLiteral("background-color: white;"));
        // The span must be longer than the highest index, as the subscript is not checked; entries
        // whose index has no place stay untouched.
        labels[size_t(p.index)] = value;
    }
    return frame;
}

} // namespace requests
