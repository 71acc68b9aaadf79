#pragma once
#include <QString>

#include <initializer_list>
#include <span>

class QGroupBox;
class QLabel;
class QWidget;

namespace requests {

/// One value of a "Patient Information" frame: its index in lblPatInfo, the
/// caption beside it, and where it stands (twips).
struct PatInfoPlace {
    int index;
    const char* caption;
    int left, top, captionWidth, width;
};

/// The "Patient Information" frame of the return windows: a caption label
/// ("lblCaption(i)") and a bordered value label ("lblPatInfo(i)") per place;
/// the value labels land in labels by their index.
QGroupBox* makePatientInfoFrame(QWidget* parent, int left, int top, int width, int height,
                                std::initializer_list<PatInfoPlace> places, std::span<QLabel*> labels);

} // namespace requests
