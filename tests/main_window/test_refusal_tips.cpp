// The refusal tips as a user meets them: a press on a tip reaches the control beneath it, a long
// text stays on the screen, and once a tip is let go Qt's own hiding rules hold again.

#include "window_fixture.h"

#include "ui_managment/ui_setup/page_manager.h"
#include "watermark/watermark_core.h"

#include "xvfb_display.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolTip>

using namespace window_fixture;

namespace {

const QString NO_PLACES = QStringLiteral("Пожалуйста, добавьте места размещения для водяного знака");
const QString NOT_SAVED = QStringLiteral("Не удалось сохранить настройки: ");
const QString EDITOR_TITLE = QStringLiteral("Пожалуйста, выделите область для водяного знака");

// The page of the main stack that holds the settings and the preview.
QWidget *work_page(MainWindow &window)
{
    QStackedWidget *stack = window.ui->mainStackedWidget;
    for (int index = 0; index < stack->count(); ++index) {
        if (stack->widget(index)->isAncestorOf(window.ui->batchUniqueizationButton))
            return stack->widget(index);
    }
    return nullptr;
}

QLabel *tip_label()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return qobject_cast<QLabel *>(widget);
    }
    return nullptr;
}

QRect global_rect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A left click of the X server's own pointer at `at`, in the window's coordinates.
bool click_at(const QWidget &window, QPoint at)
{
    // --sync would wait for ever when the pointer is already there.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window.winId()),
                              QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                              QStringLiteral("1")})
        == 0;
}

// A line as ffmpeg writes it about an input it cannot open, `length` characters long; with
// blanks between its parts, or one run without any place to break a line.
QString ffmpeg_line(int length, bool blanks)
{
    QString line = QStringLiteral("[image2 @ 0x55d1c0a4] Could not open file: /home/user/");
    const QString part = blanks ? QStringLiteral("фото съёмки ") : QStringLiteral("фото_съёмки_");
    while (line.size() < length)
        line += part;
    line.truncate(length);
    return line;
}

QWidget *editor_shown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<WatermarkPopup *>(widget) && widget->isVisible() && widget->windowTitle() == EDITOR_TITLE)
            return widget;
    }
    return nullptr;
}

} // namespace

class TestRefusalTips : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<OutputCapture> m_out;
    QByteArray m_firstTag;   // of the test function's first row

    MainWindow &window() { return *m_env->window; }
    QString path(const QString &name) const { return m_env->dir.filePath(name); }

    // Off an X server, runs the running test function again in this program on a display of its
    // own, for all of its `rows` at once, and that run decides; `done` tells the test to return.
    void runUnderX(int rows, bool *done)
    {
        *done = QGuiApplication::platformName() != QLatin1String("xcb");
        if (!*done)
            return;
        if (QTest::currentDataTag() && QTest::currentDataTag() != m_firstTag)
            QSKIP("all rows run at once under Xvfb, with the first");
        XvfbDisplay display;
        if (!display.isValid())
            QSKIP(qPrintable(display.error()));
        QByteArray output;
        QVERIFY2(display.runThisProgram({QString::fromLatin1(QTest::currentTestFunction())}, 240000, &output),
                 output.constData());
        QCOMPARE(output.count("PASS   : TestRefusalTips::" + QByteArray(QTest::currentTestFunction()) + "("), rows);
    }

    // The window on the screen at a fixed place, on its work page.
    MainWindow &shownWindow()
    {
        MainWindow &w = window();
        w.resize(1237, 688);
        w.move(40, 40);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("the window was not exposed");
        w.ui->mainStackedWidget->setCurrentWidget(work_page(w));
        return w;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<Environment>();
        m_out = std::make_unique<OutputCapture>();
        m_env->open_window();
    }

    void cleanup()
    {
        QToolTip::hideText();
        m_out.reset();
        m_env.reset();
    }

    void pressOnATipReachesTheControlBeneath_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("tipControl");   // the control the tip explains
        QTest::addColumn<QString>("beneath");      // the control whose top the tip covers
        QTest::addColumn<QString>("message");
        QTest::newRow("no places") << "no places" << "addWatermarkMaskButton" << "addWatermarkMaskButton" << NO_PLACES;
        QTest::newRow("settings not saved") << "settings not saved" << "batchUniqueizationButton"
                                            << "saveAllPhotosInOneFolderCheckBox" << NOT_SAVED;
        m_firstTag = "no places";
    }

    void pressOnATipReachesTheControlBeneath()
    {
        bool done = false;
        runUnderX(2, &done);
        if (done)
            return;
        QFETCH(QString, situation);
        QFETCH(QString, tipControl);
        QFETCH(QString, beneath);
        QFETCH(QString, message);
        MainWindow &w = shownWindow();
        const QString photo = writeTestImage(path(QStringLiteral("photo.jpg")), 64, 48);
        add_photo(w, photo);
        w.set_current_photo(photo);
        w.ui->SavingFolderLineEdit->setText(path(QStringLiteral("out")));
        if (situation == QLatin1String("no places")) {
            w.ui->addWatermarkStatus->setChecked(true);
            w.ui->watermarkPathLine->setText(writeTestImage(path(QStringLiteral("mark.png")), 8, 8));
        } else {
            QFile::remove(path(QStringLiteral("settings")));
            QVERIFY(QDir().mkpath(path(QStringLiteral("settings"))));
        }
        w.page_manager->show_saving_parametrs_page();
        QPushButton *start = w.ui->batchUniqueizationButton;
        QTRY_VERIFY(start->isVisible());
        QVERIFY(click_at(w, start->mapTo(&w, start->rect().center())));
        QTRY_VERIFY(tip_label() && tip_label()->text().startsWith(message));

        // Placed as every refusal tip is, with Qt's own small offset from the given point.
        auto *explained = w.findChild<QWidget *>(tipControl);
        QCOMPARE(tip_label()->pos(), explained->mapToGlobal(QPoint(0, -explained->height())) + QPoint(2, 16));
        auto *control = w.findChild<QWidget *>(beneath);
        const QRect covered = tip_label()->frameGeometry() & global_rect(control);
        QVERIFY2(!covered.isEmpty(), "the tip does not cover the control");
        auto *box = qobject_cast<QCheckBox *>(control);
        const bool ticked = box && box->isChecked();

        QVERIFY(click_at(w, w.mapFromGlobal(covered.center())));
        if (box)
            QTRY_COMPARE(box->isChecked(), !ticked);
        else
            QTRY_VERIFY2(editor_shown(), "the watermark editor did not open");
        // A press ends a tip, as anywhere else.
        QTRY_VERIFY(!QToolTip::isVisible());
        if (QWidget *editor = editor_shown())
            editor->close();
    }

    void longTextsStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("an ffmpeg line with blanks") << NOT_SAVED + ffmpeg_line(20000, true);
        QTest::newRow("an ffmpeg line without blanks") << NOT_SAVED + ffmpeg_line(20000, false);
        QTest::newRow("a long name that looks like markup")
            << QStringLiteral("Не удалось загрузить изображение: /photos/<b>") + QString(3000, u'x')
                   + QStringLiteral("</b>.jpg");
        QString lines;
        for (int line = 0; line < 300; ++line)
            lines += QStringLiteral("строка %1\n").arg(line);
        QTest::newRow("many lines") << lines;
        m_firstTag = "an ffmpeg line with blanks";
    }

    void longTextsStayOnTheScreen()
    {
        bool done = false;
        runUnderX(4, &done);
        if (done)
            return;
        QFETCH(QString, message);
        MainWindow &w = shownWindow();
        w.page_manager->show_saving_parametrs_page();
        QPushButton *button = w.ui->batchUniqueizationButton;
        QTRY_VERIFY(button->isVisible());
        w.show_tooltip(button, message);
        QTRY_VERIFY(tip_label());
        const QLabel *tip = tip_label();
        const QRect screen = tip->screen()->geometry();
        QVERIFY2(screen.contains(tip->frameGeometry()),
                 qPrintable(QStringLiteral("tip %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(tip->x()).arg(tip->y()).arg(tip->width()).arg(tip->height())
                                .arg(screen.width()).arg(screen.height())));
        // The start is shown as it reads.
        const QString start = message.left(40);
        QVERIFY2(tip->text().startsWith(start) || tip->text().contains(start.toHtmlEscaped()), qPrintable(tip->text().left(200)));
    }

    void fitTipText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");   // "as it is", "whole" (in other lines), "cut"
        QTest::newRow("a refusal") << NO_PLACES << "as it is";
        QTest::newRow("lines that fit") << QStringLiteral("первая\nвторая\n\nчетвёртая") << "as it is";
        QTest::newRow("an ffmpeg line with blanks") << ffmpeg_line(2000, true) << "whole";
        QTest::newRow("an ffmpeg line without blanks") << ffmpeg_line(2000, false) << "whole";
        QTest::newRow("an ffmpeg line of 20,000 characters") << ffmpeg_line(20000, true) << "cut";
        QString lines;
        for (int line = 0; line < 300; ++line)
            lines += QStringLiteral("строка %1\n").arg(line);
        QTest::newRow("more lines than the screen's height") << lines << "cut";
    }

    void fitTipText()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect room = screen->availableGeometry();
        const QFontMetrics metrics(QToolTip::font());
        const QString fitted = fit_tip_text(text, screen);

        const QStringList lines = fitted.split(u'\n');
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) < room.width(), qPrintable(line));
        QVERIFY(lines.size() * metrics.lineSpacing() < room.height());
        if (kept == QLatin1String("as it is")) {
            QCOMPARE(fitted, text);
            return;
        }
        // Nothing is lost but the blanks where a line was broken.
        QString rejoined = fitted;
        rejoined.remove(u'\n').remove(u' ');
        QString original = text;
        original.remove(u'\n').remove(u' ');
        if (kept == QLatin1String("whole")) {
            QCOMPARE(rejoined, original);
        } else {
            QVERIFY(fitted.endsWith(u'…'));
            rejoined.chop(1);
            QVERIFY(original.startsWith(rejoined));
            QVERIFY(rejoined.size() > 100);
        }
    }

    void qtRulesHoldOnceATipIsLetGo_data()
    {
        QTest::addColumn<QString>("letGo");
        QTest::newRow("a key ends the keeping") << "key";
        QTest::newRow("another control's tip replaces it") << "replaced";
        QTest::newRow("hidden, and another tip shown at once") << "hidden";
        QTest::newRow("its keeping time ends") << "time";
    }

    // A kept tip stands in for Qt's hiding rules while it is kept; after that the tip Qt shows
    // hides again on a Leave, as Qt hides every tip.
    void qtRulesHoldOnceATipIsLetGo()
    {
        QFETCH(QString, letGo);
        MainWindow &w = shownWindow();
        w.page_manager->show_saving_parametrs_page();
        QPushButton *button = w.ui->batchUniqueizationButton;
        QTRY_VERIFY(button->isVisible());
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // Long enough that Qt's own time for it (10 s and 40 ms a character beyond 100) runs far
        // beyond the wait below.
        QString message = NOT_SAVED;
        while (message.size() < 1000)
            message += QStringLiteral("нет места на диске ");
        w.show_tooltip(button, message);
        QTRY_VERIFY(QToolTip::isVisible());

        const QPoint anchor = button->mapToGlobal(QPoint(0, -button->height()));
        if (letGo == QLatin1String("key")) {
            QTest::keyClick(&w, Qt::Key_Shift);
            QVERIFY(QToolTip::isVisible());   // keys hide no tip here
        } else if (letGo == QLatin1String("replaced") || letGo == QLatin1String("hidden")) {
            if (letGo == QLatin1String("hidden"))
                QToolTip::hideText();
            // As a hovered control shows its own; it would stay for ten minutes by its time.
            QToolTip::showText(anchor, QStringLiteral("Собственная подсказка кнопки"), button, QRect(), 600000);
            QCOMPARE(QToolTip::text(), QStringLiteral("Собственная подсказка кнопки"));
        }

        // A Leave, again and again: ignored while the tip is kept, it hides the tip after.
        QEvent leave(QEvent::Leave);
        QTRY_VERIFY_WITH_TIMEOUT((QCoreApplication::sendEvent(button, &leave), !QToolTip::isVisible()), 15000);
    }
};

QTEST_MAIN(TestRefusalTips)
#include "test_refusal_tips.moc"
