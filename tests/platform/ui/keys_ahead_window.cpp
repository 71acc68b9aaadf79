// A window on a real display whose F2 opens a modal window, with the keyboard's
// roads set as the program sets them. The modal window is built only once a line
// arrives on standard input, so that the test types its keys while it opens, as a
// nurse types behind the key that opens a window the program takes time to build.
// Prints "ready" once the first window holds the keyboard, "opening" at F2, and
// "typed:<text>" at Enter in the modal window's box, then ends.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/ui/Mnemonics.h"

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Opener : public QObject {
public:
    explicit Opener(QWidget* main) : m_main(main) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F2) return false;
        say(QStringLiteral("opening"));
        std::string go;
        std::getline(std::cin, go);   // the keys are typed meanwhile
        QDialog dialog(m_main);
        dialog.setWindowTitle(QStringLiteral("Keys Ahead Modal"));
        auto* box = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(box);
        QObject::connect(box, &QLineEdit::returnPressed, &dialog, [&] {
            say(QStringLiteral("typed:") + box->text());
            dialog.accept();
        });
        dialog.exec();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

private:
    QWidget* m_main;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::keyRoads();
    QWidget main;
    main.setWindowTitle(QStringLiteral("Keys Ahead Main"));
    main.resize(400, 200);
    auto* box = new QLineEdit(&main);
    Opener opener(&main);
    box->installEventFilter(&opener);
    main.show();
    main.activateWindow();
    box->setFocus();
    QTimer waiting;
    QObject::connect(&waiting, &QTimer::timeout, [&] {
        if (QGuiApplication::focusWindow() != main.windowHandle()) return;
        waiting.stop();
        say(QStringLiteral("ready"));
    });
    waiting.start(20);
    return app.exec();
}
