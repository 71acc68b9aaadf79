#pragma once
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QStringList>

#include <gtest/gtest.h>

// Runs Qt's model checks on every change of a model for as long as it lives, and
// fails the test with the checker's complaints.
class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model)
        : m_previous(qInstallMessageHandler(&ModelCheck::collect)),
          m_tester(model, QAbstractItemModelTester::FailureReportingMode::Warning) {
        complaints().clear();
    }
    ~ModelCheck() {
        qInstallMessageHandler(m_previous);
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(QLatin1Char('\n')).toStdString();
    }
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

private:
    static QStringList& complaints() {
        static QStringList list;
        return list;
    }
    static void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
        if (type != QtDebugMsg && qstrcmp(ctx.category, "qt.modeltest") == 0)
            complaints().append(msg);
    }

    QtMessageHandler m_previous;
    QAbstractItemModelTester m_tester;
};
