#pragma once
#include <QString>

class QWidget;

namespace lumoraclasses {

/// The PhilHealth CF4 entry of the hospital's classes. The entry itself is the
/// hospital system's own program and is not part of this one: showEntry says so,
/// under the title the caller composed, instead of opening it.
class clsCF4 {
public:
    QString IdNum;        ///< the stay whose CF4 is entered
    QString StationID;    ///< the station entering it
    QString Title;        ///< the entry window's title
    bool nonmodal = false;

    /// Tells the user that the hospital system's CF4 entry is not installed on
    /// this workstation; without a stay it asks for a patient first.
    void showEntry(QWidget* parent = nullptr);
};

} // namespace lumoraclasses
