// Loaded into the program a test starts on a real display (QT_PLUGIN_PATH naming the folder of
// this plugin, QT_QPA_GENERIC_PLUGINS=words_probe): the words of each message box the program
// shows go to its standard error, one line a box, so the test reads what the program asked.
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>

#include <cstdio>

namespace {

class BoxWords : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                std::fprintf(stderr, "message box: %s\n", qPrintable(box->text().replace(u'\n', QLatin1String("\\n"))));
                std::fflush(stderr);
            }
        return false;
    }
};

} // namespace

class WordsProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "words_probe.json")

public:
    QObject* create(const QString&, const QString&) override {
        // (The application deletes the objects its plugins made.)
        auto* words = new BoxWords;
        qApp->installEventFilter(words);
        return words;
    }
};

#include "words_probe.moc"
