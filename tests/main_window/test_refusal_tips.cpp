// The refusal tips as a user meets them: a tip never covers the control it is about, a press on a
// tip only closes it, a long text stays on the screen, and once a tip is let go Qt's own hiding
// rules hold again.

#include "window_driver.h"
#include "window_fixture.h"

#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "watermark/watermark_core.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolTip>

using namespace window_fixture;

namespace {

const QString EDITOR_TITLE = QStringLiteral("Пожалуйста, выделите область для водяного знака");

// The scale factors a user's screen is seen at.
const QStringList SCALES = {QStringLiteral("1"), QStringLiteral("1.5")};

// A stand-in for ffmpeg that copies its input, or runs until stopped while the file "slow" is there.
const QByteArray COPY_OR_HANG = LAST_ARGUMENT + "if [ -f slow ]; then touch hanging; fi\n"
                                                "while [ -f slow ]; do echo frame >&2; sleep 0.05; done\n"
                                                "cp \"$3\" \"$out\"\n";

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

// What a tip's text reads on the screen, without its blanks and line breaks.
QString read_without_blanks(const QString &tip_text)
{
    QString read = tip_text;
    if (Qt::mightBeRichText(tip_text)) {
        QTextDocument document;
        document.setHtml(tip_text);
        read = document.toPlainText();
    }
    read.removeIf([](QChar c) { return c.isSpace(); });
    return read;
}

QString rect_text(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestRefusalTips : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<OutputCapture> m_out;

    MainWindow &window() { return *m_env->window; }
    ImagePreviewControls &preview() { return *window().image_preview_controls; }
    QString path(const QString &name) const { return m_env->dir.filePath(name); }

    // The window on the screen, on its work page, as large as it is at its first start or as the
    // screen leaves.
    MainWindow &shownWindow()
    {
        MainWindow &w = window();
        const QRect room = w.screen()->availableGeometry();
        w.move(room.topLeft() + QPoint(20, 20));
        w.resize(std::min(1237, room.width() - 40), std::min(688, room.height() - 40));
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("the window was not exposed");
        w.ui->mainStackedWidget->setCurrentWidget(w.ui->allFunctionalityPage);
        return w;
    }

    // A press of the real pointer in the middle of `button`, once it is on the screen.
    void press(QWidget *button)
    {
        QTRY_VERIFY(button->isVisible());
        QVERIFY(pointerClick(window(), button->mapTo(&window(), button->rect().center())));
    }

    // The stand-in ffmpeg runs a job that does not end until the file "slow" goes.
    void startHanging(QWidget *button)
    {
        m_env->dir.writeFile(QStringLiteral("slow"), "");
        press(button);
        QVERIFY(QTest::qWaitFor([this] { return QFile::exists(path(QStringLiteral("hanging"))); }, 20000));
    }

    // The window made ready for `situation` to be refused by a press on the batch button or the dice.
    void prepare(const QString &situation)
    {
        MainWindow &w = shownWindow();
        installFakeFfmpeg(COPY_OR_HANG);
        const QString photo = writeTestImage(path(QStringLiteral("photo.jpg")), 64, 48);
        set_up_refusal(w, situation, photo, QDir(m_env->dir.path()));
        if (QTest::currentTestFailed())
            return;
        if (situation == QLatin1String("preview runs")) {
            startHanging(w.ui->randomParametersPreviewButton);
        } else if (situation == QLatin1String("batch runs")) {
            w.page_manager->show_saving_parametrs_page();
            startHanging(w.ui->batchUniqueizationButton);
            QTRY_COMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Остановить"));
        }
    }

    // Presses the batch button (or the dice) and waits for the refusal tip that begins with `message`.
    void refuse(bool batch, const QString &message, Tip *tip)
    {
        MainWindow &w = window();
        if (batch)
            w.page_manager->show_saving_parametrs_page();
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        DRIVE(press(batch ? static_cast<QWidget *>(w.ui->batchUniqueizationButton)
                          : static_cast<QWidget *>(w.ui->randomParametersPreviewButton)));
        QTRY_VERIFY2((*tip = currentTip()).shown && tip->text.startsWith(message), qPrintable(tip->text));
        // Where the user sees it a moment later; no sign tells that nothing moves it after.
        QTest::qWait(100);
        *tip = currentTip();
        QVERIFY(tip->shown);
    }

    void stopHanging()
    {
        QFile::remove(path(QStringLiteral("slow")));
        if (window().batchUniqueizationProcessing)
            window().toggle_batch_uniqueization();
        if (window().randomParametersPreviewProcessing)
            preview().toggle_random_parameters_and_preview();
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
        if (m_env->window)
            stopHanging();
        m_out.reset();
        m_env.reset();
    }

    void tipsLeaveTheirControlFree_data() { add_refusal_rows(); }

    // Above the control by its height, or by the tip's own when that is more, and on the screen.
    void tipsLeaveTheirControlFree()
    {
        bool done = false;
        runOnXvfb(11, &done, SCALES);
        if (done)
            return;
        QFETCH(bool, batch);
        QFETCH(QString, situation);
        QFETCH(QString, control);
        QFETCH(QString, message);
        DRIVE(prepare(situation));
        Tip tip;
        DRIVE(refuse(batch, message, &tip));

        QWidget *about = window().findChild<QWidget *>(control);
        QVERIFY(about && about->isVisible());
        const QRect controlRect = screenRect(about);
        const QRect screen = about->screen()->geometry();
        const QString report = QStringLiteral("tip %1, control %2, screen %3")
                                   .arg(rect_text(tip.rect), rect_text(controlRect), rect_text(screen));
        QVERIFY2(screen.contains(controlRect), qPrintable(report));
        QVERIFY2(!tip.rect.intersects(controlRect), qPrintable(report));
        QVERIFY2(screen.contains(tip.rect), qPrintable(report));
        QVERIFY2(tip.rect.top() == controlRect.top() - std::max(controlRect.height(), tip.rect.height()), qPrintable(report));
        // From the control's left edge, or as far right as the screen leaves room for.
        QVERIFY2(tip.rect.left() == controlRect.left()
                     || (tip.rect.left() < controlRect.left() && tip.rect.right() == screen.right()),
                 qPrintable(report));
    }

    void aClickOnATipOnlyClosesIt_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("please wait, a batch runs") << false << "batch runs" << BATCH_RUNS;
        QTest::newRow("settings not saved") << true << "settings not saved" << NOT_SAVED;
    }

    // A press on any row of a tip closes it and reaches nothing beneath: the batch runs on (or
    // none starts) and the one-folder switch beneath stays as it was.
    void aClickOnATipOnlyClosesIt()
    {
        bool done = false;
        runOnXvfb(2, &done, SCALES);
        if (done)
            return;
        QFETCH(bool, batch);
        QFETCH(QString, situation);
        QFETCH(QString, message);
        MainWindow &w = window();
        DRIVE(prepare(situation));
        QCheckBox *oneFolder = w.ui->saveAllPhotosInOneFolderCheckBox;
        const bool ticked = oneFolder->isChecked();
        const bool running = w.batchUniqueizationProcessing;
        const QString buttonText = w.ui->batchUniqueizationButton->text();
        Tip tip;
        DRIVE(refuse(batch, message, &tip));
        QVERIFY2(tip.rect.intersects(screenRect(oneFolder)), "the tip does not lie over the one-folder switch");
        // Above the switch's handle, where a press that went through would flip it.
        QStyleOptionButton option;
        option.initFrom(oneFolder);
        const QRect handle = oneFolder->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, oneFolder);
        const int x = std::clamp(oneFolder->mapToGlobal(handle.center()).x(), tip.rect.left(), tip.rect.right());
        for (int row = tip.rect.top(); row <= tip.rect.bottom(); ++row) {
            if (row != tip.rect.top())
                DRIVE(refuse(batch, message, &tip));
            QVERIFY(pointerClick(w, w.mapFromGlobal(QPoint(x, row))));
            QTRY_VERIFY2(!QToolTip::isVisible(), qPrintable(QStringLiteral("row %1").arg(row)));
            QTest::qWait(50);   // for what a press that went through would do
            QCOMPARE(oneFolder->isChecked(), ticked);
            QCOMPARE(w.batchUniqueizationProcessing, running);
            QCOMPARE(w.ui->batchUniqueizationButton->text(), buttonText);
        }
    }

    // With its tip up, a press on the top strip of "Добавить места размещения" opens the editor.
    void aClickOnTheControlReachesIt()
    {
        bool done = false;
        runOnXvfb(1, &done, SCALES);
        if (done)
            return;
        MainWindow &w = window();
        DRIVE(prepare(QStringLiteral("no places")));
        Tip tip;
        DRIVE(refuse(true, NO_PLACES, &tip));
        QPushButton *places = w.ui->addWatermarkMaskButton;
        QVERIFY(pointerClick(w, places->mapTo(&w, QPoint(places->width() / 2, 1))));
        QTRY_VERIFY2(editor_shown(), "the watermark editor did not open");
        QTRY_VERIFY(!QToolTip::isVisible());
        editor_shown()->close();
    }

    void tipCornerKeepsClearOfTheControl_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QSize>("tip");
        QTest::addColumn<QPoint>("corner");
        const QRect button(300, 400, 100, 30);
        QTest::newRow("shorter than the control") << button << QSize(200, 20) << QPoint(300, 370);
        QTest::newRow("taller than the control") << button << QSize(200, 90) << QPoint(300, 310);
        QTest::newRow("wider than the room on the right") << QRect(1500, 400, 100, 30) << QSize(300, 20)
                                                           << QPoint(1300, 370);
        QTest::newRow("left of the screen") << QRect(-40, 400, 100, 30) << QSize(300, 20) << QPoint(0, 370);
        QTest::newRow("no room above") << QRect(300, 20, 100, 30) << QSize(200, 20) << QPoint(300, 50);
        QTest::newRow("no room either way, more above") << QRect(300, 600, 100, 30) << QSize(200, 700)
                                                        << QPoint(300, 0);
        QTest::newRow("no room either way, more below") << QRect(300, 300, 100, 30) << QSize(200, 800)
                                                        << QPoint(300, 200);
    }

    void tipCornerKeepsClearOfTheControl()
    {
        QFETCH(QRect, control);
        QFETCH(QSize, tip);
        QFETCH(QPoint, corner);
        QCOMPARE(refusal_tip_position(control, tip, QRect(0, 0, 1600, 1000)), corner);
    }

    void longTextsStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("whole");   // or cut with "…"
        QTest::newRow("an ffmpeg line with blanks") << NOT_SAVED + ffmpeg_line(20000, true) << false;
        QTest::newRow("an ffmpeg line without blanks") << NOT_SAVED + ffmpeg_line(20000, false) << false;
        QTest::newRow("a name that looks like markup")
            << QStringLiteral("Не удалось загрузить изображение: /photos/<b>снимок</b> & <i>.jpg") << true;
        QTest::newRow("a long name that looks like markup")
            << QStringLiteral("Не удалось загрузить изображение: /photos/<b>") + QString(3000, u'x')
                   + QStringLiteral("</b>.jpg")
            << true;
        QString lines;
        for (int line = 0; line < 300; ++line)
            lines += QStringLiteral("строка %1\n").arg(line);
        QTest::newRow("many lines") << lines << false;
    }

    void longTextsStayOnTheScreen()
    {
        bool done = false;
        runOnXvfb(5, &done);
        if (done)
            return;
        QFETCH(QString, message);
        QFETCH(bool, whole);
        MainWindow &w = shownWindow();
        w.page_manager->show_saving_parametrs_page();
        QPushButton *button = w.ui->batchUniqueizationButton;
        QTRY_VERIFY(button->isVisible());
        w.show_tooltip(button, message);
        QTRY_VERIFY(currentTip().shown);
        const Tip tip = currentTip();
        const QRect screen = tip.label->screen()->geometry();
        QVERIFY2(screen.contains(tip.rect), qPrintable(QStringLiteral("tip %1 on a screen of %2")
                                                            .arg(rect_text(tip.rect), rect_text(screen))));
        // It reads as written, markup and all, up to where it is cut.
        QString read = read_without_blanks(tip.text);
        QString written = message;
        written.removeIf([](QChar c) { return c.isSpace(); });
        if (whole) {
            QCOMPARE(read, written);
        } else {
            QVERIFY2(read.endsWith(u'…'), qPrintable(read.right(100)));
            read.chop(1);
            QVERIFY(read.size() > 100);
            QVERIFY2(written.startsWith(read), qPrintable(read.left(200)));
        }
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
