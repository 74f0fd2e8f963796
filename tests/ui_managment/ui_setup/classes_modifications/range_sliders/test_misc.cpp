/*
 * Checks that `signals_blocked` silences an object for one scope and then puts back the blocking
 * state it found, also when guards nest or an exception leaves the scope.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_misc.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <stdexcept>

class TestMisc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsAreBlockedForTheScope()
    {
        QObject obj;
        QSignalSpy spy(&obj, &QObject::objectNameChanged);
        {
            signals_blocked guard(&obj);
            obj.setObjectName(QStringLiteral("inside"));
        }
        QCOMPARE(spy.size(), 0);
        obj.setObjectName(QStringLiteral("after"));
        QCOMPARE(spy.size(), 1);
    }

    void anEarlierBlockSurvivesNestedGuards()
    {
        QObject obj;
        obj.blockSignals(true);
        {
            signals_blocked outer(&obj);
            {
                signals_blocked inner(&obj);
            }
            // The object was blocked before either guard existed. A guard that simply unblocked at
            // its end would fail here.
            QVERIFY(obj.signalsBlocked());
        }
        QVERIFY(obj.signalsBlocked());
    }

    void anErrorLeavingTheScopeRestoresTheState()
    {
        QObject obj;
        try {
            signals_blocked guard(&obj);
            QVERIFY(obj.signalsBlocked());
            throw std::runtime_error("leaving");
        } catch (const std::runtime_error &) {
        }
        // Unwinding destroys the guard before the handler is entered, so the state is already
        // restored here.
        QVERIFY(!obj.signalsBlocked());
    }
};

QTEST_GUILESS_MAIN(TestMisc)
#include "test_misc.moc"
