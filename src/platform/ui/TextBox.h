#pragma once
#include <QPlainTextEdit>
#include <QString>

#include "platform/ui/BoxKeys.h"

class QMimeData;

namespace ui {

/// A multi-line text box whose characters go through a KeyPress handler, as
/// routeBoxKeys does for a line box: typed ones, and every character of a paste
/// (Ctrl+V, the context menu, a middle click, a drop) and of what an input method
/// commits, so such text is taken as typed text is (takenAsTyped: upper-cased, or
/// refused in words). Line breaks and tabs pass.
/// Text the program sets (setPlainText) is shown as given.
class TextBox : public QPlainTextEdit {
public:
    explicit TextBox(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    void setKeyPress(KeyPressHandler keyPress, const QString& takes = {});

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    KeyPressHandler m_keyPress;
    QString m_takes;
};

} // namespace ui
