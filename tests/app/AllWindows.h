#pragma once
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "support/Legibility.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"

class QWidget;
class frmMain;
namespace ui { class MsgBoxScript; }

// Every window of the program, opened as a user opens it on the demo unit: the
// table the legibility check and the screen pictures go through.
namespace allwindows {

/// The demo unit in a fresh database, its head nurse signed in through the main
/// window (maximised on the test's screen), a stay on the panel. Message boxes
/// are answered with their default button.
class DemoUnit {
public:
    DemoUnit();
    ~DemoUnit();

    frmMain& main() { return *m_main; }
    /// The unit's database (to take its server away under a window).
    testsupport::SessionDb& db() { return m_db; }
    /// Puts a demo stay on the main window's panel and in the session, as a click in the patient list does.
    void choose(const QString& hospNum, const QString& idNum);

private:
    testsupport::SessionDb m_db;
    QTemporaryDir m_root;
    testsupport::ComponentOnTestDb m_component{m_db};
    std::unique_ptr<ui::MsgBoxScript> m_boxes;
    std::unique_ptr<frmMain> m_main;
};

/// Called with each window while it is open and filled.
using Look = std::function<void(QWidget* window)>;

struct Window {
    const char* name;                                          ///< the window's objectName
    std::function<void(DemoUnit&, const Look&)> open;          ///< opens it, looks, closes it
    std::vector<testsupport::AllowedOverlap> drawnOver = {};   ///< controls its design lays over each other
    QStringList keptOutside = {};                              ///< controls its design leaves below its edge
    QStringList readElsewhere = {};                            ///< list columns whose long texts show whole in a box
};

const std::vector<Window>& windows();

/// Lets a freshly shown window finish what its timers and events still have to do.
void settle();

} // namespace allwindows
