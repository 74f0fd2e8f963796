/*
 * Checks how loadJsonStyle() turns a JSON file into transition settings and button connections on
 * a form with two stacked widgets. A row writes its text to custom_qstacked_widgets.json in a
 * temporary work directory, builds a Form, loads the file and then compares printed output, error
 * text, settings and the pages reached by clicking. The file has to be in place before the load,
 * because the loader is given only the form. Further tests call navigationButtons(),
 * returnAnimationEasingCurve() and returnQtDirection() directly.
 */
#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"

#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QMetaEnum>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>


namespace {

// Two stacks A and B of three pages each, their navigation buttons and a label that is no button.
struct Form
{
    // The object names are what the JSON rows refer to: stackA, pageA0 to pageA2, nextA, prevA,
    // to0A to to2A, and the same with B. Renaming one here breaks the rows that use it.
    Form()
    {
        for (const char *stackName : {"A", "B"}) {
            auto *stack = new CustomStackedWidget(&root);
            stack->setObjectName(QStringLiteral("stack%1").arg(stackName));
            for (int i = 0; i < 3; ++i) {
                auto *page = new QWidget;
                page->setObjectName(QStringLiteral("page%1%2").arg(stackName).arg(i));
                stack->addWidget(page);
            }
            for (const char *button : {"next", "prev", "to0", "to1", "to2"})
                (new QPushButton(&root))->setObjectName(QStringLiteral("%1%2").arg(button, stackName));
        }
        (new QLabel(&root))->setObjectName(QStringLiteral("label"));
    }

    CustomStackedWidget *stack(const QString &name) const { return root.findChild<CustomStackedWidget *>("stack" + name); }

    // "fade=1/300/Linear slide=0/500/OutBack/V"
    QString settings(const QString &name) const
    {
        const CustomStackedWidget *s = stack(name);
        // The meta enum turns the stored curve back into its name, so expected strings can be
        // written with the same names as the JSON.
        const QMetaEnum curves = QMetaEnum::fromType<QEasingCurve::Type>();
        // Fade shows its active flag, time and curve; slide shows the same three and then H or V
        // for the direction.
        return QStringLiteral("fade=%1/%2/%3 slide=%4/%5/%6/%7")
            .arg(int(s->fadeTransition))
            .arg(s->fadeTime)
            .arg(curves.valueToKey(s->fadeEasingCurve))
            .arg(int(s->slideTransition))
            .arg(s->transitionTime)
            .arg(curves.valueToKey(s->transitionEasingCurve))
            .arg(s->transitionDirection == Qt::Horizontal ? "H" : "V");
    }

    // Clicks each named button and records "A<index>B<index>" after each click.
    QStringList click(const QStringList &buttons)
    {
        // The indexes are read straight after click(), with no event loop in between, so a page
        // change has to be complete when click() returns. The rows that click do so on stacks
        // whose transitions are off.
        QStringList states;
        for (const QString &name : buttons) {
            // Each name must belong to a button that Form created, because the result of
            // findChild() is used directly.
            root.findChild<QPushButton *>(name)->click();
            states << QStringLiteral("A%1B%2").arg(stack("A")->currentIndex()).arg(stack("B")->currentIndex());
        }
        return states;
    }

    // Parent of the stacks, buttons and label, which are deleted along with it.
    QWidget root;
};

// Settings of a stack that no JSON entry has changed. Stack B is expected to show this after every
// load in appliesTheFile().
const QString defaults = QStringLiteral("fade=0/500/Linear slide=0/500/OutBack/V");

// Returns the message of a JsonStyleError, or an empty string when the load finishes. Other
// exception types are not caught and would reach the test framework.
QString loadError(QWidget &form)
{
    try {
        loadJsonStyle(form);
    } catch (const JsonStyleError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestLoadJsonStyle : public QObject
{
    Q_OBJECT

private slots:
    void appliesTheFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("settingsA");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("states");

        // nextA is clicked to show that no connection exists: the stack stays on page 0.
        QTest::newRow("no stacked widgets") << QByteArray(R"({"other": 1})") << defaults << QString() << QByteArray()
                                            << QStringList{"nextA"} << QStringList{"A0B0"};
        QTest::newRow("top level not an object") << QByteArray(R"(["QStackedWidget"])") << defaults << QString()
                                                 << QByteArray() << QStringList() << QStringList();

        // The entries for "nowhere" and "label" also name a missing button, yet no output is
        // expected. Navigation is therefore not processed at all for a name that matches no
        // stacked widget. The last entry must still take effect, which its duration of 300 shows.
        QTest::newRow("entries without a usable name are passed over")
            << QByteArray(R"({"QStackedWidget": [
                   {"transitionAnimation": [{"fade": [{"active": true}]}]},
                   {"name": "", "transitionAnimation": [{"fade": [{"active": true}]}]},
                   {"name": 7, "transitionAnimation": [{"fade": [{"active": true}]}]},
                   {"name": "nowhere", "navigation": [{"nextPage": "nowhere"}]},
                   {"name": "label", "navigation": [{"nextPage": "nowhere"}]},
                   {"name": "stackA", "transitionAnimation": [{"slide": [{"active": true, "duration": 300}]}]}
               ]})")
            << "fade=0/500/Linear slide=1/300/OutBack/V" << QString() << QByteArray() << QStringList()
            << QStringList();

        // Every entry carries its own duration, so a wrongly accepted one can be identified from
        // the result: fade=1/14 would point to the entry whose active is 0.
        QTest::newRow("only a true active counts")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [{"fade": [
                   {"active": false, "duration": 11, "easingCurve": "InBack"},
                   {"duration": 12}, {"active": null, "duration": 13}, {"active": 0, "duration": 14},
                   {"active": 0.0, "duration": 15}, {"active": "", "duration": 16}, {"active": [], "duration": 17},
                   {"active": {}, "duration": 18}
               ]}]}]})")
            << defaults << QString() << QByteArray() << QStringList() << QStringList();

        // Non-empty text counts as true even when it reads "false", and so does [0]. The accepted
        // entries set 21, 22, 23 and 24 in turn, so 24 remains. The closing inactive entry is
        // skipped as a whole: its 99 is not used and fade stays switched on. The 0.5 must not be
        // cut to an integer first, or it would count as 0.
        QTest::newRow("truthy actives, later values win")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"fade": [{"active": "false", "duration": 21}, {"active": [0], "duration": 22},
                             {"active": {"a": 0}, "duration": 23}, {"active": -1, "duration": 24},
                             {"active": false, "duration": 99}]},
                   {"slide": [{"active": 0.5, "duration": 31}]}
               ]}]})")
            << "fade=1/24/Linear slide=1/31/OutBack/V" << QString() << QByteArray() << QStringList()
            << QStringList();

        // 0, -40 and false (read as 0) leave the default of 500 in place, while true is read as 1
        // and gives a slide time of 1.
        QTest::newRow("durations above zero only, booleans as numbers")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"fade": [{"active": 1, "duration": 0}, {"active": 1, "duration": -40},
                             {"active": 1, "duration": false}]},
                   {"slide": [{"active": 1, "duration": true}]}
               ]}]})")
            << "fade=1/500/Linear slide=1/1/OutBack/V" << QString() << QByteArray() << QStringList()
            << QStringList();

        // The second entry in each list has empty names and must keep what the first one set. For
        // the direction this means the loader may not pass the empty text on, since
        // returnQtDirection() throws on it.
        QTest::newRow("curves and direction; empty names change nothing")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"fade": [{"active": true, "easingCurve": "OutInElastic"}, {"active": true, "easingCurve": ""}],
                    "slide": [{"active": true, "easingCurve": "InOutBounce", "direction": "horizontal"},
                              {"active": true, "easingCurve": "", "direction": ""}]}
               ]}]})")
            << "fade=1/500/OutInElastic slide=1/500/InOutBounce/H" << QString() << QByteArray() << QStringList()
            << QStringList();

        // Values are applied as they are read and are not rolled back. The flag and the duration
        // 70 come before the curve, so they stay, while the slide part after the failing curve is
        // never reached.
        QTest::newRow("curve outside the table")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"fade": [{"active": true, "duration": 70, "easingCurve": "OutInQuint"}],
                    "slide": [{"active": true}]}]}]})")
            << "fade=1/70/Linear slide=0/500/OutBack/V"
            << "Unknown value'OutInQuint' for setEasingCurve() on animation" << QByteArray() << QStringList()
            << QStringList();
        // Curve names are case-sensitive. The active flag was already stored when the curve
        // failed, hence slide=1.
        QTest::newRow("curve with a small initial")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"slide": [{"active": true, "easingCurve": "outBack"}]}]}]})")
            << "fade=0/500/Linear slide=1/500/OutBack/V"
            << "Unknown value'outBack' for setEasingCurve() on animation" << QByteArray() << QStringList()
            << QStringList();
        // The curve is stored before the direction is looked at, so InQuad remains. The error ends
        // the whole load, not just this stack: stackB comes later in the file and its nextB button
        // stays unconnected.
        QTest::newRow("direction with a capital")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"slide": [{"active": true, "easingCurve": "InQuad", "direction": "Horizontal"}]}]},
                   {"name": "stackB", "navigation": [{"nextPage": "nextB"}]}]})")
            << "fade=0/500/Linear slide=1/500/InQuad/V"
            << "Unknown direction name given (Horizontal), please use Vertical or Horizontal direction"
            << QByteArray() << QStringList{"nextB"} << QStringList{"A0B0"};
        // Text is not converted to a number, even when it holds digits. The message quotes the
        // value in its JSON form, which is why the quotation marks are part of it.
        QTest::newRow("text duration")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"fade": [{"active": true, "duration": "300"}]}]}]})")
            << "fade=1/500/Linear slide=0/500/OutBack/V" << R"('duration' must be a number, not "300")"
            << QByteArray() << QStringList() << QStringList();
        // A null duration is an error, whereas a missing one keeps the current time, as the curve
        // rows with no duration show.
        QTest::newRow("null duration")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"slide": [{"active": true, "duration": null}]}]}]})")
            << "fade=0/500/Linear slide=1/500/OutBack/V" << "'duration' must be a number, not null" << QByteArray()
            << QStringList() << QStringList();
        QTest::newRow("curve that is no text")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "transitionAnimation": [
                   {"fade": [{"active": true, "easingCurve": 3}]}]}]})")
            << "fade=1/500/Linear slide=0/500/OutBack/V" << "'easingCurve' must be a string, not 3" << QByteArray()
            << QStringList() << QStringList();

        // The three lines of output come from "nowhere", the empty name, and "label", which exists
        // but is no push button. Starting at page 0, to2A goes to 2, prevA to 1 and then 0, and
        // nextA does nothing because it was never connected.
        QTest::newRow("missing buttons are reported and the rest connected")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "navigation": [
                   {"nextPage": "nowhere", "previousPage": "prevA", "navigationButtons": [{"to2A": "pageA2"}]},
                   {"nextPage": "", "previousPage": "label"}
               ]}]})")
            << defaults << QString() << QByteArray("No button found\nNo button found\nNo button found\n")
            << QStringList{"to2A", "prevA", "prevA", "nextA"} << QStringList{"A2B0", "A1B0", "A0B0", "A0B0"};

        // Members have to be taken in file order. Sorted by name, to0A would come before to2A and
        // its unknown page would stop the load before to2A was connected. The clicks run 0 to 1, 2
        // and back to 1, and to0A then leaves the page unchanged.
        QTest::newRow("unknown page stops after the members before it")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "navigation": [
                   {"nextPage": "nextA", "previousPage": "prevA",
                    "navigationButtons": [{"to2A": "pageA2", "to0A": "nopage"}]},
                   {"navigationButtons": [{"to1A": "pageA1"}]}
               ]}]})")
            << defaults << "Unknown widget 'nopage'. Please check your JSon file" << QByteArray()
            << QStringList{"nextA", "to2A", "prevA", "to0A", "to1A"}
            << QStringList{"A1B0", "A2B0", "A1B0", "A1B0", "A1B0"};
        // A button missing from navigationButtons throws, unlike one missing from nextPage or
        // previousPage, which is only reported in the output.
        QTest::newRow("unknown button")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "navigation": [
                   {"navigationButtons": [{"nobutton": "pageA1"}]}]}]})")
            << defaults << "Unknown button 'nobutton'. Please check your JSon file" << QByteArray() << QStringList()
            << QStringList();
        // Pins the order of the lookups: the page is searched before the button.
        QTest::newRow("both names wrong reports the page")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "navigation": [
                   {"navigationButtons": [{"nobutton": "nopage"}]}]}]})")
            << defaults << "Unknown widget 'nopage'. Please check your JSon file" << QByteArray() << QStringList()
            << QStringList();
        // pageB1 exists in the form, but pages are accepted only from the stack that the entry
        // names.
        QTest::newRow("page of another stack")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "navigation": [
                   {"navigationButtons": [{"to1A": "pageB1"}]}]}]})")
            << defaults << "Unknown widget 'pageB1'. Please check your JSon file" << QByteArray() << QStringList()
            << QStringList();

        // Each click may move one stack only: nextB gives B1, nextA gives A1 with B still on 1,
        // and to2B takes B to 2.
        QTest::newRow("each stack gets its own buttons")
            << QByteArray(R"({"QStackedWidget": [
                   {"name": "stackA", "navigation": [{"nextPage": "nextA"}]},
                   {"name": "stackB", "navigation": [{"nextPage": "nextB", "navigationButtons": [{"to2B": "pageB2"}]}]}
               ]})")
            << defaults << QString() << QByteArray() << QStringList{"nextB", "nextA", "to2B"}
            << QStringList{"A0B1", "A1B1", "A1B2"};

        // The object is not treated as a list with one entry. The message shows the value as
        // compact JSON, and nextA stays unconnected.
        QTest::newRow("a container of the wrong type")
            << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "navigation": {"nextPage": "nextA"}}]})")
            << defaults << R"('navigation' must be an array, not {"nextPage":"nextA"})" << QByteArray()
            << QStringList{"nextA"} << QStringList{"A0B0"};
    }

    void appliesTheFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, settingsA);
        QFETCH(QString, error);
        QFETCH(QByteArray, output);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, states);

        test_support::TempWorkDir dir;
        QVERIFY(!dir.writeFile(QStringLiteral("custom_qstacked_widgets.json"), body).isEmpty());
        Form form;

        // Starts after the form is built and is read right after the load, so the comparison
        // covers what the load itself prints.
        test_support::OutputCapture capture;
        const QString thrown = loadError(form.root);
        QCOMPARE(capture.text(), output);
        QCOMPARE(thrown, error);
        QCOMPARE(form.settings("A"), settingsA);
        // Shows that settings meant for stack A do not leak to the other stack.
        QCOMPARE(form.settings("B"), defaults);
        // Connections cannot be seen in the settings string, so they are tested by clicking.
        QCOMPARE(form.click(clicks), states);
    }

    void unreadableFilesApplyNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorStart");

        // An empty body means that no file is written at all.
        QTest::newRow("missing") << QByteArray() << "Cannot read custom_qstacked_widgets.json";
        // The text starts with the JSON library's own prefix, but loadError() catches only
        // JsonStyleError, so the parser's failure has to arrive as that type.
        QTest::newRow("not json") << QByteArray(R"({"QStackedWidget": [{"name": "stackA",)") << "[json.exception.parse_error";
        // 1e999 is beyond the range of a double, so parsing fails on it although it is neither a
        // transition nor a navigation value.
        QTest::newRow("number out of range") << QByteArray(R"({"QStackedWidget": [{"name": "stackA", "x": 1e999}]})")
                                             << "[json.exception.out_of_range";
    }

    void unreadableFilesApplyNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, errorStart);

        test_support::TempWorkDir dir;
        if (!body.isEmpty())
            dir.writeFile(QStringLiteral("custom_qstacked_widgets.json"), body);
        Form form;
        const QString error = loadError(form.root);
        // Only the beginning is compared, which leaves the rest of the library's wording free to
        // change.
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        QCOMPARE(form.settings("A"), defaults);
    }

    // A second load adds connections and does not replace the first ones. One click then advances
    // twice, from page 0 over 1 to 2.
    void loadingTwiceConnectsTwice()
    {
        test_support::TempWorkDir dir;
        dir.writeFile(QStringLiteral("custom_qstacked_widgets.json"),
                      R"({"QStackedWidget": [{"name": "stackA", "navigation": [{"nextPage": "nextA"}]}]})");
        Form form;
        loadJsonStyle(form.root);
        loadJsonStyle(form.root);
        QCOMPARE(form.click({"nextA"}), QStringList{"A2B0"});
    }

    void navigationButtonsOutliveNoPage()
    {
        Form form;
        CustomStackedWidget *stack = form.stack("A");
        // Becomes the fourth page, index 3, so it can be deleted without shifting the pages that
        // Form made.
        auto *page = new QWidget;
        stack->addWidget(page);
        navigationButtons(stack, form.root.findChild<QPushButton *>("to0A"), page);
        navigationButtons(stack, form.root.findChild<QPushButton *>("to1A"), stack->widget(1));
        // The extra parentheses keep the macro from splitting the list at its comma. The clicks
        // end on page 1, so the page deleted next is not the current one.
        QCOMPARE(form.click({"to0A", "to1A"}), (QStringList{"A3B0", "A1B0"}));
        delete page;
        // The button outlives its target page. Clicking it must neither touch the deleted page nor
        // move the stack.
        QCOMPARE(form.click({"to0A"}), QStringList{"A1B0"});
    }

    void easingNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");

        const QStringList known = {
            "OutQuad",   "Linear",      "InQuad",     "InOutQuad",    "OutInQuad",   "InCubic",   "OutCubic",
            "InOutCubic", "OutInCubic", "InQuart",    "OutQuart",     "InOutQuart",  "OutInQuart", "InQuint",
            "OutQuint",  "InOutQuint",  "InSine",     "OutSine",      "InOutSine",   "OutInSine", "InExpo",
            "OutExpo",   "InOutExpo",   "OutInExpo",  "InCirc",       "OutCirc",     "InOutCirc", "OutInCirc",
            "InElastic", "OutElastic",  "InOutElastic", "OutInElastic", "InBack",    "OutBack",   "InOutBack",
            "OutInBack", "InBounce",    "OutBounce",  "InOutBounce",  "OutInBounce"};
        for (const QString &name : known)
            QTest::addRow("%s", qPrintable(name)) << name << QString();
        // OutInQuint is a real Qt curve and is refused all the same. The spline, custom and sine
        // names and NCurveTypes are also keys of Qt's enum, so looking a name up in the meta enum
        // alone would accept too much. " Linear" shows that blanks are not trimmed.
        for (const char *name : {"OutInQuint", "outBack", "BezierSpline", "TCBSpline", "Custom", "SineCurve",
                                 "CosineCurve", "NCurveTypes", " Linear"})
            QTest::addRow("refused %s", name)
                << QString(name) << QStringLiteral("Unknown value'%1' for setEasingCurve() on animation").arg(name);
    }

    void easingNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        // One body serves both kinds of row. If a name that should be refused returns normally,
        // the check for an empty error fails; if a known name throws, its message is compared with
        // an empty string and fails.
        try {
            const std::optional<QEasingCurve::Type> type = returnAnimationEasingCurve(name);
            QVERIFY(error.isEmpty());
            QVERIFY(type);
            // Turning the curve back into its name catches a table entry that pairs a name with
            // the wrong curve.
            QCOMPARE(QString(QMetaEnum::fromType<QEasingCurve::Type>().valueToKey(*type)), name);
        } catch (const JsonStyleError &thrown) {
            QCOMPARE(thrown.message(), error);
        }
    }

    // An empty name yields no curve instead of an error, which lets a caller keep the curve it
    // has.
    void emptyEasingNameGivesNoCurve() { QVERIFY(!returnAnimationEasingCurve(QString())); }

    // Read as a C string, this name would end at the NUL and look like the valid "OutBack", so the
    // comparison must cover the full length.
    void easingNameWithANulIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(JsonStyleError,
                                 returnAnimationEasingCurve(QStringLiteral("OutBack") + QChar(0) + QStringLiteral("x")));
    }

    void directionNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("error");

        QTest::newRow("horizontal") << "horizontal" << int(Qt::Horizontal) << QString();
        QTest::newRow("vertical") << "vertical" << int(Qt::Vertical) << QString();
        // The 0 is neither Qt::Horizontal (1) nor Qt::Vertical (2), so a refused name that
        // returned a direction would fail the comparison in directionNames().
        QTest::newRow("empty") << "" << 0
                               << "Empty direction name given, please use Vertical or Horizontal direction";
        QTest::newRow("Vertical") << "Vertical" << 0
                                  << "Unknown direction name given (Vertical), please use Vertical or Horizontal direction";
        QTest::newRow("diagonal") << "diagonal" << 0
                                  << "Unknown direction name given (diagonal), please use Vertical or Horizontal direction";
    }

    void directionNames()
    {
        QFETCH(QString, name);
        QFETCH(int, orientation);
        QFETCH(QString, error);
        try {
            QCOMPARE(int(returnQtDirection(name)), orientation);
            QVERIFY(error.isEmpty());
        } catch (const JsonStyleError &thrown) {
            QCOMPARE(thrown.message(), error);
        }
    }
};

// Creates the QApplication that the widgets need before the tests run. The .moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLoadJsonStyle)
#include "test_QSuperWidgets_json_style.moc"
