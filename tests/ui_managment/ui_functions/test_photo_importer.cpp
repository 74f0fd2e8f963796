/*
 * Drives the photo list of a real main window with clicks, keys, menus and file dialogs, and
 * checks the rows, the selection, the current photo, the preview and the usage events that follow.
 * Each test gets its own window from init(). An answer to a dialog or menu is arranged before the
 * action that opens it, because it has to run while the dialog or menu is open. Tests that check
 * events empty the record with take_events() after their setup, so that the next call returns only
 * what the tested step sent. Text on screen is checked by painting the list onto a TextRecorder.
 */
#include "photo_window_fixture.h"

#include "ui_managment/ui_functions/photo_reading.h"

#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEngine>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

#include <algorithm>

using namespace photo_test;

namespace {

// A paint device that keeps the texts painted on it, where they start and in which font: what
// a widget draws, read back as text.
class TextRecorder : public QPaintDevice
{
public:
    struct Drawn
    {
        QPointF at;   // the start of the baseline, in the rendered widget's coordinates
        QString text;
        QFont font;
    };

    // The resolution is copied from the widget to be rendered, so that fonts get the same pixel
    // size here as on screen and texts are cut at the same place.
    TextRecorder(QSize size, const QWidget &like) : m_size(size), m_dpi_x(like.logicalDpiX()), m_dpi_y(like.logicalDpiY()) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Drawn> &drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // An inch is 25.4 mm, written as 254 / 10 to stay in integers: 960 pixels at 96 dots per
        // inch give 960 * 254 / 960 = 254 mm.
        case PdmWidthMM: return m_size.width() * 254 / (10 * m_dpi_x);
        case PdmHeightMM: return m_size.height() * 254 / (10 * m_dpi_y);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_dpi_x;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_dpi_y;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio as a scaled integer; the bare scale factor stands for 1 and so
        // agrees with the case above.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Takes the paint calls and keeps only the text. Announcing all features tells QPainter that
    // nothing needs emulating, so texts arrive as texts in drawTextItem().
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            // The transform is read only when the painter marks it as changed; in between, the
            // last one stays in force. It is needed because a rendered widget paints its children
            // shifted to their places.
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        // The base class leaves this function pure, so it must exist; icons are of no interest
        // here and are dropped.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            // The point comes in the painter's current coordinates. Mapping it through the
            // transform makes points from different child widgets comparable.
            drawn.append({m_transform.map(at), item.text(), item.font()});
        }
        Type type() const override { return QPaintEngine::User; }

        QList<Drawn> drawn;

    private:
        QTransform m_transform;
    };

    QSize m_size;
    int m_dpi_x;
    int m_dpi_y;
    // Mutable because paintEngine() is const in the base class but has to return a pointer through
    // which the painter changes the engine.
    mutable Engine m_engine;
};

} // namespace

class TestPhotoImporter : public QObject
{
    Q_OBJECT

private:
    // Set by init() and emptied by cleanup(), so w() may be used only between the two.
    std::unique_ptr<PhotoWindow> m_window;

    PhotoWindow &w() { return *m_window; }

    // Lists `count` real photos without the dialog, named p0.png, p1.png, ...
    QStringList list_photos(int count)
    {
        // Photos added this way do not become current, whereas an import through the dialog makes
        // its last photo current. Tests rely on this to start with no current photo.
        QStringList paths;
        // The import shows the work page before it lists the photos.
        w().main().ui->mainStackedWidget->setCurrentWidget(w().main().ui->allFunctionalityPage);
        for (int i = 0; i < count; ++i) {
            paths.append(w().photo(QStringLiteral("p%1.png").arg(i)));
            w().main().photo_importer->add_photo_to_list(paths.last());
        }
        // Drops the events of the setup, so that the caller's next take_events() starts from
        // nothing.
        w().take_events();
        return paths;
    }

    // Selects the rows from `first` to `last`, both included, and nothing else. It goes through
    // the items' selected flag, which leaves the list's current row where it was.
    void select_rows(int first, int last)
    {
        QListWidget *list = w().list();
        list->clearSelection();
        for (int row = first; row <= last; ++row)
            list->item(row)->setSelected(true);
    }

    // Asks for the context menu over `pos` of the list's viewport, as a right click does, and
    // lets `act` handle the menu; `act` gets no menu when none opens.
    void context_menu_at(QPoint pos, std::function<void(QMenu *)> act)
    {
        // Tells that the watcher has reported, with or without a menu. It is not a sign that a
        // menu opened; `act` learns that from its argument.
        bool handled = false;
        // The lambda refers to the local `handled`, so this function must not return before the
        // watcher has run. The watcher gives up after five seconds, and the wait at the end allows
        // ten.
        when_open(
            [&handled, act](QWidget *open) {
                handled = true;
                act(qobject_cast<QMenu *>(open));
            },
            true);
        QWidget *viewport = w().list()->viewport();
        // The event carries the point twice, in the viewport's coordinates and in those of the
        // screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
        QApplication::sendEvent(viewport, &event);
        // No menu: the call came back at once, and the watcher sees none.
        QTRY_VERIFY_WITH_TIMEOUT(handled, 10000);
    }

    // Averages each channel over all pixels, rounding to the nearest value: 119.6 becomes 120. The
    // image must not be empty, since the sums are divided by the number of pixels.
    static QColor mean_colour(const QImage &image)
    {
        double red = 0, green = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                red += qRed(pixel);
                green += qGreen(pixel);
                blue += qBlue(pixel);
            }
        }
        const double count = double(image.width()) * image.height();
        return QColor(int(red / count + 0.5), int(green / count + 0.5), int(blue / count + 0.5));
    }

    // Picks an entry by its position, counted from 0, the way the keyboard does: highlight it,
    // then press Return, which also closes the menu.
    static void choose(QMenu *menu, int index)
    {
        menu->setActiveAction(menu->actions().at(index));
        QTest::keyClick(menu, Qt::Key_Return);
    }

    // Walks the list from the top, so the rows come out in ascending order however they were
    // selected and can be compared directly with a table's list.
    QList<int> selected_rows()
    {
        QList<int> rows;
        for (int row = 0; row < w().list()->count(); ++row)
            if (w().list()->item(row)->isSelected())
                rows.append(row);
        return rows;
    }

    // The window shown on the work screen with the photos listed, as a user meets it.
    void show_work_screen()
    {
        w().ui().mainStackedWidget->setCurrentWidget(w().ui().allFunctionalityPage);
        w().ui().photoSettingsStackedWidget->setCurrentWidget(w().ui().importPage);
        // A failed check in a helper leaves only the helper. The calling test goes on unless it
        // asks QTest::currentTestFailed() itself.
        QVERIFY(test_support::showActive(*w().window));
    }

    void click_row(int row, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QListWidget *list = w().list();
        // The position of a row outside the visible part lies outside the viewport, and a click
        // there would miss it. So the row is scrolled into view before its rectangle is taken.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), button, keys, list->visualItemRect(list->item(row)).center());
    }

    // One user step of a selection table: "click 2", "shift-click 2",
    // "shift-down", "forward", "back", "import 1" (that many new photos through the dialog),
    // "preview 2" (a right click on row 2 and the menu's first entry).
    void run_step(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        // "shift-click 2" splits into the action and the number 2; a step of one word, such as
        // "forward", gets 0, which its branch does not use.
        const int number = words.size() > 1 ? words.at(1).toInt() : 0;
        QListWidget *list = w().list();
        if (words.first() == QLatin1String("click")) {
            click_row(number);
        } else if (words.first() == QLatin1String("shift-click")) {
            click_row(number, Qt::LeftButton, Qt::ShiftModifier);
        } else if (words.first() == QLatin1String("shift-down")) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        } else if (words.first() == QLatin1String("forward")) {
            QTest::mouseClick(w().ui().onePhotoForwardButton, Qt::LeftButton);
        } else if (words.first() == QLatin1String("back")) {
            QTest::mouseClick(w().ui().onePhotoBackButton, Qt::LeftButton);
        } else if (words.first() == QLatin1String("import")) {
            QStringList names;
            // m_imported runs on across steps, so "import 1" twice gives n0.png and then n1.png
            // instead of the same file again. Only the part after the last slash is kept, because
            // the dialog is pointed at the folder separately.
            for (int i = 0; i < number; ++i)
                names.append(w().photo(QStringLiteral("n%1.png").arg(m_imported++)).section(QLatin1Char('/'), -1));
            bool seen = false;
            // Must come before the click: the answer has to be waiting when the dialog opens.
            answer_file_dialog(w().dir().path(), names, &seen);
            QTest::mouseClick(w().ui().importPhotosButton, Qt::LeftButton);
            QVERIFY(seen);
        } else if (words.first() == QLatin1String("preview")) {
            // A right click presses the row first, as the mouse does, then asks for the menu.
            const QPoint pos = list->visualItemRect(list->item(number)).center();
            // Unlike click_row(), this step does not scroll, so the row has to be visible already
            // for `pos` to hit it.
            QTest::mousePress(list->viewport(), Qt::RightButton, {}, pos);
            QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, pos);
            context_menu_at(pos, [](QMenu *menu) {
                if (menu)
                    choose(menu, 0);
            });
        } else {
            // A misspelt step fails the test instead of passing as a step without effect.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // The number of the next photo to import. init() sets it back, so the names start at n0.png in
    // every row of a table.
    int m_imported = 0;

    struct DrawnRow
    {
        QString text;    // the pieces drawn in the row, left to right
        qreal right = 0; // where the last piece ends, in the list's coordinates
    };

    // What the list draws in each row, as painted: the list rendered onto a recording device.
    QList<DrawnRow> drawn_rows()
    {
        // Renders the list onto the recorder, assigns each recorded text to the row it starts in,
        // then joins the texts of a row from left to right.
        QListWidget *list = w().list();
        TextRecorder recorder(list->size(), *list);
        list->render(&recorder);
        // One entry for each row of the list. A row whose text was not painted, for instance
        // because it is scrolled out of view, keeps an empty text and 0 as its right end.
        QList<DrawnRow> rows(list->count());
        QList<QList<TextRecorder::Drawn>> pieces(list->count());
        // Recorded points are relative to the list, but itemAt() expects viewport coordinates, so
        // the viewport's offset is subtracted below. With an offset of (1, 1), a text at (60, 21)
        // is looked up at (59, 20).
        const QPoint origin = list->viewport()->mapTo(list, QPoint(0, 0));
        for (const TextRecorder::Drawn &drawn : recorder.drawn()) {
            QListWidgetItem *item = list->itemAt(drawn.at.toPoint() - origin);
            if (item)
                pieces[list->row(item)].append(drawn);
        }
        for (int row = 0; row < rows.size(); ++row) {
            // A row's text may arrive in several pieces, for example when its characters need
            // different fonts. Sorting by x restores the reading order whatever order they were
            // painted in.
            std::sort(pieces[row].begin(), pieces[row].end(),
                      [](const auto &a, const auto &b) { return a.at.x() < b.at.x(); });
            for (const TextRecorder::Drawn &piece : pieces[row]) {
                rows[row].text += piece.text;
                // Overwritten by each piece, so the value that remains is the end of the rightmost
                // one. The width is measured in that piece's own font.
                rows[row].right = piece.at.x() + QFontMetricsF(piece.font).horizontalAdvance(piece.text);
            }
        }
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before each test function and, for a table, before each of its rows,
        // so no list, selection or current photo carries over.
        m_window = std::make_unique<PhotoWindow>();
        m_imported = 0;
    }
    // Called after failed tests as well, so the window and its working folder do not outlive the
    // test that used them.
    void cleanup() { m_window.reset(); }

    void import_data()
    {
        QTest::addColumn<QStringList>("listed");      // photos listed before the import
        QTest::addColumn<bool>("fromStartPage");
        QTest::addColumn<QStringList>("chosen");      // chosen in the dialog; none cancels it
        QTest::addColumn<QStringList>("unreadable");  // of the chosen, those that are no picture

        QTest::newRow("cancel from the start page") << QStringList() << true << QStringList() << QStringList();
        QTest::newRow("cancel on the work screen")
            << QStringList{QStringLiteral("a.png")} << false << QStringList() << QStringList();
        QTest::newRow("first import shows the work screen")
            << QStringList() << true << QStringList{QStringLiteral("b.jpg")} << QStringList();
        QTest::newRow("three into two")
            << QStringList{QStringLiteral("a.png"), QStringLiteral("b.jpg")} << false
            << QStringList{QStringLiteral("c.webp"), QStringLiteral("d.jpeg"), QStringLiteral("e.png")}
            << QStringList();
        // Duplicates are kept: the list is expected to end with two rows of the same name and
        // path.
        QTest::newRow("the same file twice")
            << QStringList{QStringLiteral("a.png")} << false << QStringList{QStringLiteral("a.png")} << QStringList();
        // The unreadable file comes last so that it becomes the current photo: it is listed
        // without an icon and the preview has no picture.
        QTest::newRow("not a picture, listed last")
            << QStringList() << true << QStringList{QStringLiteral("a.png"), QStringLiteral("notes.png")}
            << QStringList{QStringLiteral("notes.png")};
        // Several names are typed into the dialog in double quotes, so the spaces and single
        // quotes inside them must not split or cut a name.
        QTest::newRow("Cyrillic letters, spaces and quotes")
            << QStringList() << true
            << QStringList{QStringLiteral("Фото с моря 'лето' «2024».jpg"), QStringLiteral("ёж и Ёлка.png")}
            << QStringList();
    }

    void import()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, fromStartPage);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, unreadable);

        Ui_MainWindow &ui = w().ui();
        QStringList paths;
        for (const QString &name : listed + chosen) {
            const QString path = w().dir().filePath(name);
            // A name can be both listed and chosen; its file is then written once and used for
            // both.
            if (QFileInfo::exists(path))
                continue;
            if (unreadable.contains(name))
                w().not_a_photo(name);
            else
                QVERIFY(!w().photo(name).isEmpty());
        }
        // Fills the list without the dialog, so the only import in this test is the one under
        // examination.
        for (const QString &name : listed)
            w().main().photo_importer->add_photo_to_list(w().dir().filePath(name));
        ui.mainStackedWidget->setCurrentWidget(fromStartPage ? ui.beginnerPage : ui.allFunctionalityPage);
        // Page and current photo are noted before the import, because a cancelled dialog must
        // leave both as they were.
        QWidget *page_before = ui.mainStackedWidget->currentWidget();
        const std::optional<QString> photo_before = w().main().current_photo_path;
        w().take_events();

        bool seen = false;
        answer_file_dialog(w().dir().path(), chosen, &seen);
        (fromStartPage ? ui.onBeginningImportPhotosButton : ui.importPhotosButton)->click();
        QVERIFY(seen);

        QStringList expected_names = listed;
        QStringList expected_paths;
        for (const QString &name : listed)
            expected_paths.append(w().dir().filePath(name));
        // Cancelled: the rows, the page and the current photo are unchanged, and no event is sent.
        if (chosen.isEmpty()) {
            QCOMPARE(w().item_texts(), expected_names);
            QCOMPARE(ui.mainStackedWidget->currentWidget(), page_before);
            QCOMPARE(w().main().current_photo_path, photo_before);
            QCOMPARE(w().take_event_names(), QStringList());
            return;
        }

        for (const QString &name : chosen) {
            expected_names.append(name);
            expected_paths.append(w().dir().filePath(name));
        }
        QCOMPARE(w().item_texts(), expected_names);
        QCOMPARE(w().item_paths(), expected_paths);
        QCOMPARE(ui.mainStackedWidget->currentWidget(), ui.allFunctionalityPage);
        QCOMPARE(ui.photoPreviewStackedWidget->currentWidget(), ui.photoPreviewPageInWidget);
        // An icon is missing exactly for the files that hold no picture; such a file still gets
        // its row.
        for (int row = 0; row < w().list()->count(); ++row)
            QCOMPARE(w().list()->item(row)->icon().isNull(), unreadable.contains(expected_names.at(row)));
        // Decoded together, the icons are those that one file after another gives.
        for (int row = int(listed.size()); row < w().list()->count(); ++row) {
            // Only the rows added by the import are compared, hence the start at the number of
            // listed photos. An unreadable file gives a null image here and is skipped, since the
            // loop above has already checked it.
            const QImage alone = read_list_icon(expected_paths.at(row), w().list()->iconSize(), 1.0);
            if (!alone.isNull())
                QCOMPARE(w().list()->item(row)->icon().pixmap(alone.size()).toImage(), alone);
        }

        // The last chosen photo is current, in the list and in the view.
        QCOMPARE(w().main().current_photo_path, std::optional<QString>(expected_paths.last()));
        QCOMPARE(w().list()->currentRow(), w().list()->count() - 1);
        QCOMPARE(ui.tabWidget->currentIndex(), 0);
        QCOMPARE(w().main().image_preview_controls->before_preview_pixmap.isNull(),
                 unreadable.contains(chosen.last()));

        const QList<UsageEvent> events = w().take_events();
        // One event for the whole import, however many files were chosen. Its count includes
        // unreadable files: a.png with notes.png gives "2".
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().name, QStringLiteral("photo_added_to_list"));
        QCOMPARE(events.first().params.value(QStringLiteral("count")), QString::number(chosen.size()));
    }

    // Delete takes what the user sees chosen: the rows that code makes current stand alone, and
    // a Shift selection extends from the row the user sees current.
    void selection_after_steps_data()
    {
        // The steps are written in the notation of run_step(). `selected` is checked before Delete
        // is pressed and `left` after it.
        QTest::addColumn<int>("listed");            // p0.png, p1.png, ... before the steps
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("shown");         // the current photo's name after the steps
        QTest::addColumn<QStringList>("left");      // the names listed after Delete

        QTest::newRow("click, import, Delete")
            << 2 << QStringList{"click 0", "import 1"} << QList<int>{2} << "n0.png"
            << QStringList{"p0.png", "p1.png"};
        // The new photos take rows 2 to 4, but only the last of them is selected, so Delete leaves
        // n0.png and n1.png in the list.
        QTest::newRow("click, import three, Delete")
            << 2 << QStringList{"click 1", "import 3"} << QList<int>{4} << "n2.png"
            << QStringList{"p0.png", "p1.png", "n0.png", "n1.png"};
        QTest::newRow("Shift selection, import, Delete")
            << 4 << QStringList{"click 1", "shift-click 2", "import 1"} << QList<int>{4} << "n0.png"
            << QStringList{"p0.png", "p1.png", "p2.png", "p3.png"};
        // The import puts n0.png in row 3 and makes it the start of the next range, so Shift-click
        // on row 1 selects 1 to 3. The range must not start from row 0, clicked earlier.
        QTest::newRow("import, then Shift-click extends from the imported row")
            << 3 << QStringList{"click 0", "import 1", "shift-click 1"} << QList<int>{1, 2, 3} << "n0.png"
            << QStringList{"p0.png"};
        QTest::newRow("two imports in a row")
            << 1 << QStringList{"click 0", "import 1", "import 1"} << QList<int>{2} << "n1.png"
            << QStringList{"p0.png", "n0.png"};
        // The Shift-click leaves row 3 current, so "back" goes to row 2, and the range 1 to 3
        // shrinks to that one row.
        QTest::newRow("arrow after a Shift selection")
            << 5 << QStringList{"click 1", "shift-click 3", "back"} << QList<int>{2} << "p2.png"
            << QStringList{"p0.png", "p1.png", "p3.png", "p4.png"};
        // The arrows go on from row 1, where the Shift-click ended, to rows 2 and 3. The following
        // Shift-click then starts at 3, and the photo shown stays p3.png because extending a
        // selection does not change it.
        QTest::newRow("arrows after a Shift selection, then Shift-click")
            << 5 << QStringList{"click 0", "shift-click 1", "forward", "forward", "shift-click 4"}
            << QList<int>{3, 4} << "p3.png" << QStringList{"p0.png", "p1.png", "p2.png"};
        QTest::newRow("arrows after a click, then Shift+Down")
            << 5 << QStringList{"click 0", "forward", "forward", "shift-down"} << QList<int>{2, 3} << "p2.png"
            << QStringList{"p0.png", "p1.png", "p4.png"};
        // The imported photo is in row 2, the last one, so "forward" goes round to row 0.
        QTest::newRow("arrow wraps after an import")
            << 2 << QStringList{"click 0", "import 1", "forward"} << QList<int>{0} << "p0.png"
            << QStringList{"p1.png", "n0.png"};
        QTest::newRow("Shift selection, import, arrow back")
            << 4 << QStringList{"click 0", "shift-click 1", "import 1", "back"} << QList<int>{3} << "p3.png"
            << QStringList{"p0.png", "p1.png", "p2.png", "n0.png"};
        // The right click falls outside the selection and so selects row 2 alone, which Delete
        // then removes.
        QTest::newRow("context-menu entry over another row")
            << 4 << QStringList{"click 0", "preview 2"} << QList<int>{2} << "p2.png"
            << QStringList{"p0.png", "p1.png", "p3.png"};
        // The right click falls inside the selection, which therefore stays whole: p2.png is
        // shown, yet Delete takes all three rows.
        QTest::newRow("context-menu entry inside a Shift selection")
            << 5 << QStringList{"click 1", "shift-click 3", "preview 2"} << QList<int>{1, 2, 3} << "p2.png"
            << QStringList{"p0.png", "p4.png"};
        // The menu entry moves the start of the range from the imported row 4 to row 1, so the
        // Shift-click on row 3 selects 1 to 3 and n0.png survives.
        QTest::newRow("import, context-menu entry, Shift-click")
            << 4 << QStringList{"click 0", "import 1", "preview 1", "shift-click 3"} << QList<int>{1, 2, 3}
            << "p1.png" << QStringList{"p0.png", "n0.png"};
    }

    void selection_after_steps()
    {
        QFETCH(int, listed);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, selected);
        QFETCH(QString, shown);
        QFETCH(QStringList, left);

        list_photos(listed);
        show_work_screen();
        for (const QString &step : steps) {
            run_step(step);
            // Stops at the first failed step, so that the checks below do not judge a sequence
            // that was only partly carried out.
            if (QTest::currentTestFailed())
                return;
        }

        QCOMPARE(selected_rows(), selected);
        // The next line dereferences the optional, which needs a value.
        QVERIFY(w().main().current_photo_path.has_value());
        QCOMPARE(QFileInfo(*w().main().current_photo_path).fileName(), shown);

        w().list()->setFocus();
        QTest::keyClick(w().list(), Qt::Key_Delete);
        QCOMPARE(w().item_texts(), left);
    }

    // Long names end in "…" within the list's width and the list never scrolls sideways; names
    // that fit are drawn whole, and a wider window shows more of a long one.
    void long_names_end_in_an_ellipsis_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("smallest window") << QSize(807, 485);
        QTest::newRow("default size") << QSize(1237, 688);
        QTest::newRow("wide window") << QSize(1600, 1000);
    }

    void long_names_end_in_an_ellipsis()
    {
        QFETCH(QSize, window);

        // The pieces contain the length reached so far, so the name is not a plain repetition and
        // a wrong cut shows up as a wrong prefix. The text grows to 16, 33, 50 and finally 209
        // characters, is cut to 196, and the suffix makes it 200.
        QString latin;
        while (latin.size() < 196)
            latin += QStringLiteral("holiday_photo_%1_").arg(latin.size());
        latin = latin.left(196) + QStringLiteral(".jpg");
        QCOMPARE(latin.size(), 200);
        const QString cyrillic = QStringLiteral("Фотография с летнего отдыха на берегу Чёрного моря, "
                                                "вид на горы и старый маяк в Ялте, август 2024 года.png");
        const QString short_name = QStringLiteral("кот.png");
        const QStringList names{latin, cyrillic, short_name};
        for (const QString &name : names)
            w().main().photo_importer->add_photo_to_list(w().photo(name));
        // Enough rows below for the vertical scroll bar, which narrows the viewport.
        for (int i = 0; i < 20; ++i)
            w().main().photo_importer->add_photo_to_list(w().photo(QStringLiteral("more_%1.png").arg(i)));

        w().window->resize(window);
        show_work_screen();
        QCoreApplication::processEvents();
        QListWidget *list = w().list();
        // Measuring has to wait for the scroll bar, because the viewport is wider until it
        // appears.
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        // Taken in the list's coordinates, the same ones in which DrawnRow::right is given.
        const QRect viewport = list->viewport()->geometry();

        const QList<DrawnRow> narrow = drawn_rows();
        // Rows 0 and 1 hold the two long names; row 2 holds the short one, which is checked
        // separately.
        for (int row = 0; row < 2; ++row) {
            const QString &text = narrow.at(row).text;
            QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text));
            // Without the ellipsis, the drawn text must be the true beginning of the name. The
            // minimum length rules out a row with hardly anything but the ellipsis.
            QVERIFY2(text.size() > 10 && names.at(row).startsWith(text.chopped(1)), qPrintable(text));
            // QRect::right() is the last pixel inside, one less than the edge: a viewport from x =
            // 1 with a width of 200 has right() = 200 and ends at 201.
            QVERIFY2(narrow.at(row).right <= viewport.right() + 1,
                     qPrintable(QStringLiteral("%1 > %2").arg(narrow.at(row).right).arg(viewport.right())));
        }
        QCOMPARE(narrow.at(2).text, short_name);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // A hidden bar could still have a range to scroll through by keyboard or wheel; a maximum
        // of 0 rules that out.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);

        // Wider: more of each long name, still within the list. From the smallest window the
        // before/after panel takes its own width back first, so that window grows further.
        w().window->resize(std::max(window.width() + 600, 1600), window.height());
        // The window grows from 807 to 1600 pixels, from 1237 to 1837, or from 1600 to 2200.
        // Waiting for over 100 more pixels in the viewport makes sure the new layout has reached
        // the list and there is room for more letters.
        QTRY_VERIFY(list->viewport()->width() > viewport.width() + 100);
        const QList<DrawnRow> wide = drawn_rows();
        for (int row = 0; row < 2; ++row) {
            QVERIFY2(wide.at(row).text.size() > narrow.at(row).text.size(),
                     qPrintable(wide.at(row).text + QStringLiteral(" after ") + narrow.at(row).text));
            QVERIFY(wide.at(row).right <= list->viewport()->geometry().right() + 1);
        }
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    void dialog_offers_images_only()
    {
        QString filter;
        // Starts with a value other than the expected one, so the comparison fails if no file
        // dialog was seen.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        when_open([&](QWidget *open) {
            if (auto *dialog = qobject_cast<QFileDialog *>(open)) {
                filter = dialog->nameFilters().join(QLatin1Char('|'));
                mode = dialog->fileMode();
                dialog->reject();
            }
        });
        w().main().photo_importer->import_files();
        QCOMPARE(filter, QStringLiteral("Изображения (*.png *.jpeg *.jpg *.webp)"));
        QCOMPARE(mode, QFileDialog::ExistingFiles);
    }

    void icons_keep_what_the_list_draws_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("icon");

        // The expected icons fit the photo into 100 by 100 pixels and keep its proportions: 3000
        // by 1500 becomes 100 by 50. A photo that fits already keeps its size.
        QTest::newRow("large JPEG, decoded small") << QStringLiteral("wide.jpg") << QSize(3000, 1500) << QSize(100, 50);
        QTest::newRow("large PNG") << QStringLiteral("tall.png") << QSize(600, 1200) << QSize(50, 100);
        QTest::newRow("large WebP") << QStringLiteral("square.webp") << QSize(800, 800) << QSize(100, 100);
        QTest::newRow("small photo, never enlarged") << QStringLiteral("small.png") << QSize(40, 30) << QSize(40, 30);
    }

    void icons_keep_what_the_list_draws()
    {
        QFETCH(QString, name);
        QFETCH(QSize, photo);
        QFETCH(QSize, icon);

        const QString path = w().photo(name, photo, QColor(200, 60, 30));
        w().main().photo_importer->add_photo_to_list(path);
        const QIcon listed = w().list()->item(0)->icon();
        // Exactly one size is stored, so the list does not hold the full picture next to the small
        // one.
        QCOMPARE(listed.availableSizes(), QList<QSize>{icon});

        // The icon is the photo, smaller: on average the same colours.
        const QColor expected = mean_colour(QImage(path));
        const QColor got = mean_colour(listed.pixmap(icon).toImage());
        // Scaling and lossy formats shift the averages slightly, so each channel may differ by up
        // to 5.
        QVERIFY2(std::abs(got.red() - expected.red()) < 6 && std::abs(got.green() - expected.green()) < 6
                     && std::abs(got.blue() - expected.blue()) < 6,
                 qPrintable(got.name() + QStringLiteral(" for ") + expected.name()));
    }

    void context_menu_offers_two_entries_over_an_item_only()
    {
        list_photos(2);
        QVERIFY(test_support::showActive(*w().window));
        QListWidget *list = w().list();

        // Starts as true, so the check below passes only if the watcher really reported that there
        // was no menu.
        bool menu_seen = true;
        // Two photos fill only the top of the list, so a point two pixels above the lower edge
        // lies over no item. This part takes as long as the watcher waits for a menu.
        context_menu_at(QPoint(list->viewport()->width() / 2, list->viewport()->height() - 2),
                        [&](QMenu *menu) {
                            menu_seen = menu != nullptr;
                            if (menu)
                                menu->close();
                        });
        QVERIFY(!menu_seen);

        QStringList entries;
        context_menu_at(list->visualItemRect(list->item(1)).center(), [&](QMenu *menu) {
            // Without a menu `entries` stays empty and the comparison below fails.
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                entries.append(action->text());
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QCOMPARE(entries, (QStringList{QStringLiteral("Добавить в предпросмотр"), QStringLiteral("Удалить")}));
        // Closed without a choice: nothing happened.
        QCOMPARE(list->count(), 2);
        QCOMPARE(w().main().current_photo_path, std::nullopt);
        QCOMPARE(w().take_event_names(), QStringList());
    }

    void context_menu_preview_entry_shows_the_photo_under_the_cursor()
    {
        const QStringList paths = list_photos(3);
        QVERIFY(test_support::showActive(*w().window));
        QListWidget *list = w().list();
        list->setCurrentRow(0);
        // Row 0 is both current and selected, so the checks below would notice if the menu entry
        // moved either of them.
        select_rows(0, 0);

        // Only the menu request is sent, without the mouse press that precedes it in a "preview"
        // step, so the selection has no reason to move to row 2.
        context_menu_at(list->visualItemRect(list->item(2)).center(), [](QMenu *menu) {
            if (menu)
                choose(menu, 0);
        });
        QCOMPARE(w().main().current_photo_path, std::optional<QString>(paths.at(2)));
        QVERIFY(!w().main().image_preview_controls->before_preview_pixmap.isNull());
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(0)});
        QCOMPARE(w().take_event_names(), QStringList());
    }

    void context_menu_remove_entry_removes_the_selection()
    {
        list_photos(5);
        QVERIFY(test_support::showActive(*w().window));
        QListWidget *list = w().list();
        select_rows(1, 3);

        // The cursor is over an item outside the selection: the selection goes, that item stays.
        context_menu_at(list->visualItemRect(list->item(4)).center(), [](QMenu *menu) {
            if (menu)
                choose(menu, 1);
        });
        QCOMPARE(w().item_texts(), (QStringList{QStringLiteral("p0.png"), QStringLiteral("p4.png")}));
        // One event is sent for the whole removal, although three rows went.
        QCOMPARE(w().take_event_names(), QStringList{QStringLiteral("photos_removed_from_list")});
    }

    void removal_leaves_the_current_photo()
    {
        const QStringList paths = list_photos(2);
        w().ui().mainStackedWidget->setCurrentWidget(w().ui().allFunctionalityPage);
        w().main().set_current_photo(paths.at(1));
        // Kept as pixels, so the comparison after the removal covers the picture itself and not
        // just the path.
        const QImage shown = w().ui().photoPreviewBefore->pixmap().toImage();
        select_rows(0, 1);
        w().main().context_menu_handler->remove_selected_items();

        // Both rows are gone, the shown photo's among them, yet the path, the picture and the page
        // stay.
        QCOMPARE(w().list()->count(), 0);
        QCOMPARE(w().main().current_photo_path, std::optional<QString>(paths.at(1)));
        QCOMPARE(w().ui().photoPreviewBefore->pixmap().toImage(), shown);
        QCOMPARE(w().ui().mainStackedWidget->currentWidget(), w().ui().allFunctionalityPage);
    }

    void delete_key_data()
    {
        QTest::addColumn<int>("first");   // the selected rows; -1 for none
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QStringList>("left");

        const QStringList all{QStringLiteral("p0.png"), QStringLiteral("p1.png"), QStringLiteral("p2.png"),
                              QStringLiteral("p3.png")};
        QTest::newRow("a run of rows") << 1 << 2 << int(Qt::NoModifier) << 1
                                       << QStringList{QStringLiteral("p0.png"), QStringLiteral("p3.png")};
        QTest::newRow("nothing selected") << -1 << -1 << int(Qt::NoModifier) << 1 << all;
        QTest::newRow("held down, nothing selected") << -1 << -1 << int(Qt::NoModifier) << 3 << all;
        QTest::newRow("Shift+Delete") << 0 << 0 << int(Qt::ShiftModifier) << 1
                                      << QStringList{QStringLiteral("p1.png"), QStringLiteral("p2.png"),
                                                     QStringLiteral("p3.png")};
        QTest::newRow("Ctrl+Delete") << 3 << 3 << int(Qt::ControlModifier) << 1
                                     << QStringList{QStringLiteral("p0.png"), QStringLiteral("p1.png"),
                                                    QStringLiteral("p2.png")};
    }

    void delete_key()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        QFETCH(QStringList, left);

        list_photos(4);
        QVERIFY(test_support::showActive(*w().window));
        QListWidget *list = w().list();
        list->setFocus();
        // Focus can arrive some time after the request, so the test waits for it before sending
        // keys.
        QTRY_VERIFY(list->hasFocus());
        if (first >= 0)
            select_rows(first, last);
        else
            list->clearSelection();

        // Pressed on the focused list, as the keyboard delivers it; repeats come while held.
        for (int press = 0; press < presses; ++press) {
            // Every press after the first is marked as an automatic repeat, as when the key is
            // held down.
            QKeyEvent event(QEvent::KeyPress, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers),
                            QStringLiteral("\x7f"), press > 0);
            QApplication::sendEvent(list, &event);
        }
        QCOMPARE(w().item_texts(), left);
        // One event is expected for each key press, even when nothing was selected: three presses
        // on an empty selection give three events.
        QCOMPARE(w().take_event_names(), QStringList(presses, QStringLiteral("photos_removed_from_list")));
    }

    void delete_in_a_text_field_edits_the_field()
    {
        list_photos(2);
        QVERIFY(test_support::showActive(*w().window));
        select_rows(0, 1);
        QSpinBox *copies = w().ui().createCopiesPerPhotoSpinBox;
        w().ui().photoSettingsStackedWidget->setCurrentWidget(w().ui().savingSettingsPage);
        copies->setValue(25);
        copies->setFocus();
        QTRY_VERIFY(copies->hasFocus());
        // With the whole number selected, Delete empties the field. The two selected photos are
        // the trap: they would vanish if the key reached the list.
        copies->selectAll();
        QTest::keyClick(copies, Qt::Key_Delete);

        QCOMPARE(copies->text(), QString());
        QCOMPARE(w().list()->count(), 2);
        QCOMPARE(w().take_event_names(), QStringList());
    }

    void other_keys_remove_nothing()
    {
        list_photos(2);
        QVERIFY(test_support::showActive(*w().window));
        select_rows(0, 1);
        // Two rows are selected, so a removal by this key would show in the count.
        QTest::keyClick(w().window.get(), Qt::Key_Backspace);
        QCOMPARE(w().list()->count(), 2);
        QCOMPARE(w().take_event_names(), QStringList());
    }
};

// These tests show real widgets, so they need the variant that creates a QApplication.
QTEST_MAIN(TestPhotoImporter)
#include "test_photo_importer.moc"
