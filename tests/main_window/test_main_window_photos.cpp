/*
 * Tests how the main window picks a saving folder, a watermark file and watermark places, by
 * clicking its buttons and reading back its widgets and state. Dialogs are answered by a callback
 * that has to be set up before the click that opens them. Editors are opened through one helper,
 * and their results come back either from a painted click or from the editor's signal emitted by
 * hand. Many tests also check that the user's actions recorded no events.
 */
#include "photo_window_fixture.h"

#include "watermark/watermark_core.h"

#include <QtCore/QLocale>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

using namespace photo_test;

namespace {

// Answers the next folder dialog by choosing `folder` in its parent folder, or rejects it when
// `folder` is empty; tells what the dialog's title was.
void answer_folder_dialog(const QString &folder, QString *title)
{
    // The lambda runs only once the dialog is up, after this function has returned. It therefore
    // holds its own copy of `folder`, while `title` must point to something that outlives the
    // click.
    when_open([folder, title](QWidget *open) {
        auto *dialog = qobject_cast<QFileDialog *>(open);
        if (!dialog) {
            // Something other than a file dialog is closed and `title` stays untouched, so the
            // caller's title check fails.
            if (open)
                open->close();
            return;
        }
        *title = dialog->windowTitle();
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        // The path is split in two: for ".../Результаты 1" the dialog is moved to the parent
        // folder and only "Результаты 1" is typed as the name.
        const QFileInfo info(folder);
        dialog->setDirectory(info.absolutePath());
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(info.fileName());
        press_accept(dialog);
    });
}

// Makes `count` distinct points in rows of 4000, the same on each call, so a list can be compared
// with a second call's. Index 3999 gives (3999, 0), index 4000 gives (0, 1), and a count of 0
// gives an empty list.
WatermarkPlaces places(int count)
{
    WatermarkPlaces list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QPoint(i % 4000, i / 4000));
    return list;
}

} // namespace

class TestMainWindowPhotos : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PhotoWindow> m_window;

    PhotoWindow &w() { return *m_window; }
    // Searches by parentage, so an editor that is closed but not yet deleted is still listed.
    QList<WatermarkPopup *> editors() { return w().window->findChildren<WatermarkPopup *>(); }

    // Opens an editor on `photo` and returns it; no editor when it refused.
    WatermarkPopup *open_editor(const std::optional<QString> &photo)
    {
        w().main().current_photo_path = photo;
        // Taken before the click, because several editors can be open at once; the new one is
        // whichever is missing from this list.
        const QList<WatermarkPopup *> before = editors();
        // The button is live while the watermark is switched on.
        w().ui().addWatermarkStatus->setChecked(true);
        {
            test_support::OutputCapture quiet(STDERR_FILENO);
            w().ui().addWatermarkMaskButton->click();
        }
        for (WatermarkPopup *editor : editors()) {
            if (!before.contains(editor))
                return editor;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no row sees the window
    // state of another.
    void init() { m_window = std::make_unique<PhotoWindow>(); }
    void cleanup()
    {
        m_window.reset();
        // The default locale is global to the process. It is put back here rather than in the test
        // that changes it, because a failed check returns early from that test.
        QLocale::setDefault(QLocale::c());
    }

    void saving_folder()
    {
        const QString first = w().dir().filePath(QStringLiteral("Результаты 1"));
        QVERIFY(QDir().mkpath(first));
        QString title;

        answer_folder_dialog(first, &title);
        w().ui().pickSavingFolderButton->click();
        QCOMPARE(title, QStringLiteral("Выберите папку"));
        QCOMPARE(w().ui().SavingFolderLineEdit->text(), first);

        // A cancel keeps the folder chosen before.
        title.clear();
        answer_folder_dialog(QString(), &title);
        w().ui().pickSavingFolderButton->click();
        // The title was cleared before the second click, so this also proves that a dialog opened
        // again.
        QCOMPARE(title, QStringLiteral("Выберите папку"));
        QCOMPARE(w().ui().SavingFolderLineEdit->text(), first);
        QCOMPARE(w().take_event_names(), QStringList());
    }

    void watermark_file_data()
    {
        QTest::addColumn<QString>("chosen");   // empty: the dialog is cancelled
        QTest::addColumn<QString>("before");

        // The name has a blank, Cyrillic letters and quotation marks, which must reach the field
        // unchanged.
        QTest::newRow("chosen") << QStringLiteral("знак «мой».png") << QString();
        QTest::newRow("chosen over an earlier one") << QStringLiteral("mark.webp") << QStringLiteral("/old/mark.png");
        QTest::newRow("cancelled") << QString() << QStringLiteral("/old/mark.png");
        QTest::newRow("cancelled, none before") << QString() << QString();
    }

    void watermark_file()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, before);

        QLineEdit *field = w().ui().watermarkPathLine;
        field->setText(before);
        w().ui().addWatermarkStatus->setChecked(true);
        const QString path = chosen.isEmpty() ? QString() : w().photo(chosen);
        QString filter;
        QString title;
        // Captures by reference because `filter` and `title` are filled in here and read after the
        // click.
        when_open([&](QWidget *open) {
            auto *dialog = qobject_cast<QFileDialog *>(open);
            if (!dialog)
                return;
            // Joined into one string so that a single comparison also fixes the number of filters:
            // a second one would bring in a "|".
            filter = dialog->nameFilters().join(QLatin1Char('|'));
            title = dialog->windowTitle();
            if (chosen.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(w().dir().path());
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(chosen);
            press_accept(dialog);
        });

        QStringList lines;
        {
            test_support::OutputCapture output;
            w().ui().pickWatermarkFileButton->click();
            // Qt Test writes its own messages to the same stream.
            for (const QString &line : output.lines()) {
                if (!line.startsWith(QLatin1String("QWARN ")) && !line.startsWith(QLatin1String("QDEBUG ")))
                    lines.append(line);
            }
        }
        QCOMPARE(title, QStringLiteral("Выберите файл"));
        QCOMPARE(filter, QStringLiteral("Изображения (*.png *.jpeg *.jpg *.webp)"));
        if (chosen.isEmpty()) {
            QCOMPARE(field->text(), before);
            // The whole list is compared, so a cancel has to print this line once and nothing
            // else.
            QCOMPARE(lines, QStringList{QStringLiteral("Файл не был выбран")});
        } else {
            QCOMPARE(field->text(), path);
            QCOMPARE(lines, QStringList{QStringLiteral("Выбран файл: ") + path});
        }
        QCOMPARE(w().take_event_names(), QStringList());
    }

    void editor_opens_on_the_current_photo()
    {
        const QString photo = w().photo(QStringLiteral("photo.png"), QSize(320, 200));
        WatermarkPopup *editor = open_editor(photo);
        QVERIFY(editor);
        QCOMPARE(editor->parentWidget(), w().window.get());
        // The type bits are compared as a whole: Qt::Dialog contains the Qt::Window bit, so
        // testing that bit alone would let a dialog pass.
        QCOMPARE(editor->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(!(editor->windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(editor->isVisible());
        QVERIFY(editor->windowState() & Qt::WindowMaximized);
        QVERIFY(!editor->isModal());
        QCOMPARE(editor->paint_label()->original_width(), 320);
        QCOMPARE(editor->paint_label()->original_height(), 200);

        // Another photo becomes current: the open editor stays on its own.
        w().main().set_current_photo(w().photo(QStringLiteral("other.png"), QSize(50, 50)));
        QCOMPARE(editor->paint_label()->original_width(), 320);
        QCOMPARE(w().take_event_names(), QStringList());
    }

    // Painted in the editor, confirmed there: the places and their number reach the window, and
    // the editor goes.
    void confirmed_places_reach_the_window()
    {
        // Seven places to start with, so the comparison below shows that the painted ones replace
        // them instead of being added.
        w().main().coordinates = places(7);
        WatermarkPopup *editor = open_editor(w().photo(QStringLiteral("photo.png"), QSize(400, 300)));
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // Turns null when the editor is destroyed, which lets the end of the test watch for it
        // without touching a dead object.
        QPointer<WatermarkPopup> alive(editor);
        QSignalSpy confirmed(editor, &WatermarkPopup::coordinates_ready);

        PaintLabel *canvas = editor->paint_label();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->rect().center());
        editor->ui().addCoordinatesButton->click();

        QCOMPARE(confirmed.size(), 1);
        // Read from the spy's stored arguments, which do not depend on the editor still existing.
        const auto painted = confirmed.first().first().value<WatermarkPlaces>();
        QVERIFY(!painted.isEmpty());
        QCOMPARE(w().main().coordinates, painted);
        // How many places one click paints is not fixed here, so the commas are dropped and only
        // the digits are compared.
        QCOMPARE(w().ui().watermarkPlacesAmountCounterLable->text().remove(QLatin1Char(',')),
                 QString::number(painted.size()));
        QTRY_VERIFY(alive.isNull());
    }

    void counter_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // 999 is the largest count without a comma and 1000 the first with one; the last row needs
        // two.
        QTest::newRow("none") << 0 << QStringLiteral("0");
        QTest::newRow("999") << 999 << QStringLiteral("999");
        QTest::newRow("1000") << 1000 << QStringLiteral("1,000");
        QTest::newRow("1234567") << 1234567 << QStringLiteral("1,234,567");
    }

    // Whatever the user's locale groups digits with, the counter uses commas.
    void counter()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        // German groups with dots, so a counter that followed the default locale would show
        // "1.234.567" and fail the last row.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Three places beforehand, so that the row with 0 shows the list being emptied.
        w().main().coordinates = places(3);
        WatermarkPopup *editor = open_editor(w().photo(QStringLiteral("photo.png")));
        QVERIFY(editor);

        const WatermarkPlaces sent = places(count);
        // Emitting the signal directly stands in for painting, which could not give an exact count
        // such as 1,234,567.
        emit editor->coordinates_ready(sent);

        QCOMPARE(w().ui().watermarkPlacesAmountCounterLable->text(), text);
        QCOMPARE(w().main().coordinates, sent);
        editor->close();
    }

    void last_confirmed_editor_wins()
    {
        const QString photo = w().photo(QStringLiteral("photo.png"));
        WatermarkPopup *first = open_editor(photo);
        WatermarkPopup *second = open_editor(photo);
        QVERIFY(first && second && first != second);

        // The signals come in the opposite order to the opening, so the result shows that the
        // latest confirmation counts and not the latest editor.
        emit second->coordinates_ready(places(5));
        emit first->coordinates_ready(places(1000));
        QCOMPARE(w().main().coordinates, places(1000));
        QCOMPARE(w().ui().watermarkPlacesAmountCounterLable->text(), QStringLiteral("1,000"));

        // A third, closed by its title bar: nothing changes.
        WatermarkPopup *third = open_editor(photo);
        QVERIFY(third);
        QPointer<WatermarkPopup> alive(third);
        third->close();
        QCOMPARE(w().main().coordinates, places(1000));
        QCOMPARE(w().ui().watermarkPlacesAmountCounterLable->text(), QStringLiteral("1,000"));
        // Waits because the editor may be deleted only when the event loop runs again, after
        // close() has returned.
        QTRY_VERIFY(alive.isNull());
        first->close();
        second->close();
    }

    void editor_refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no current photo") << QStringLiteral("none");
        QTest::newRow("file deleted after the import") << QStringLiteral("gone");
        QTest::newRow("not a picture") << QStringLiteral("text");
    }

    void editor_refused()
    {
        QFETCH(QString, kind);
        // Stays without a value for "none"; the expected message then ends right after the colon
        // and blank.
        std::optional<QString> photo;
        if (kind == QLatin1String("gone")) {
            photo = w().photo(QStringLiteral("photo.png"));
            // Added while the file still exists and removed afterwards, so the list holds a path
            // that no longer leads anywhere.
            w().main().photo_importer->add_photo_to_list(*photo);
            QVERIFY(QFile::remove(*photo));
        } else if (kind == QLatin1String("text")) {
            photo = w().not_a_photo(QStringLiteral("photo.jpg"));
        }
        QVERIFY(test_support::showActive(*w().window));
        // Brings up the page in the shown window before the click, as the refusal is expected as a
        // tooltip.
        w().ui().photoSettingsStackedWidget->setCurrentWidget(w().ui().watermarkPage);
        w().main().coordinates = places(12);
        // Set by hand because assigning `coordinates` directly does not touch the label. Both must
        // still say 12 after the refusal.
        w().ui().watermarkPlacesAmountCounterLable->setText(QStringLiteral("12"));
        // Drops whatever the setup recorded, so the last check covers the refused click alone.
        w().take_events();

        QVERIFY(!open_editor(photo));

        QVERIFY(editors().isEmpty());
        QCOMPARE(w().main().coordinates, places(12));
        QCOMPARE(w().ui().watermarkPlacesAmountCounterLable->text(), QStringLiteral("12"));
        // Told why, above the button that was clicked.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Не удалось загрузить изображение: ") + photo.value_or(QString()));
        QCOMPARE(w().take_event_names(), QStringList());
    }
};

// Creates the QApplication that widgets need and runs the slots. The class is declared in this
// source file, so its moc output is included below.
QTEST_MAIN(TestMainWindowPhotos)
#include "test_main_window_photos.moc"
