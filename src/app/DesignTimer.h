#pragma once
#include <QTimer>

namespace app {

/// A timer as a window's design keeps it: an Enabled switch beside the interval.
/// It runs only while enabled with an interval above 0, so an enabled timer whose
/// interval is 0 never fires.
class DesignTimer : public QTimer {
public:
    DesignTimer(QObject* parent, const QString& name, int intervalMs) : QTimer(parent) {
        setObjectName(name);
        setInterval(intervalMs);
    }

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on) {
        m_enabled = on;
        if (on && interval() > 0)
            start();
        else
            stop();
    }

private:
    bool m_enabled = false;
};

} // namespace app
