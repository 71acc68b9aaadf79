#pragma once
// The benchmarks' scripted sign-in: the head nurse's codes typed into the
// sign-in dialog as soon as it is up.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace bench {

inline void typeSignIn(QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("txtEmployeeCode"))->setText(QStringLiteral("1001"));
    dialog->findChild<QLineEdit*>(QStringLiteral("txtAccessCode"))->setText(QStringLiteral("nurse1"));
    dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
}

inline void answerSignIn() {
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        typeSignIn(dialog);
        poll->deleteLater();
    });
    poll->start();
}

} // namespace bench
