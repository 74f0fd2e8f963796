#pragma once

// Drives the real main window as a user would: clicks on the form's own controls, the real
// file dialogs filled in as they are typed into, and the usage events as the collection
// server receives them.

#include "app_version.h"
#include "main_window.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include "test_support.h"
#include "window_test_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QFileSystemModel>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>

namespace window_driver {

using test_support::md5Of;
using test_support::whenModal;

// Runs a driving step and leaves the test function at once when the step failed.
#define DRIVE(step)                                                                                \
    do {                                                                                           \
        step;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Clicks a button where a user would: the indicator of a check box, the middle of anything else.
inline void click(QAbstractButton *button)
{
    QPoint where = button->rect().center();
    if (auto *box = qobject_cast<QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(box);
        where = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
}

// Ticks a check box by clicking it, unless it is ticked already.
inline void tick(QCheckBox *box)
{
    if (!box->isChecked())
        click(box);
}

// Types `text` key by key; letters without a key of their own on the test keyboard arrive as
// the text of an unnamed key, as an input method delivers them.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Fills the open widget-based file dialog as typed: the folder to look in, then the text of the
// file name field; records what the dialog would hand back and accepts it with its own button.
struct DialogAnswer
{
    QString folder;         // set as the dialog's folder first, when not empty
    QString typed;          // the file name field's text
    QStringList selected;   // filled in: what the dialog reported before it was accepted
    bool seen = false;
    bool accepted = false;
};

inline void fillFileDialog(QFileDialog *dialog, DialogAnswer *answer)
{
    answer->seen = true;
    if (!answer->folder.isEmpty()) {
        // The view of a new folder is filled on another thread; typed names are matched against it.
        QEventLoop loaded;
        QTimer::singleShot(3000, &loaded, &QEventLoop::quit);
        auto *model = dialog->findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
        if (model)
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &loaded, &QEventLoop::quit);
        dialog->setDirectory(answer->folder);
        if (model)
            loaded.exec();
    }
    auto *name_field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name_field) {
        dialog->reject();
        return;
    }
    name_field->setFocus();
    name_field->selectAll();
    typeText(name_field, answer->typed);
    answer->selected = dialog->selectedFiles();
    // A name that does not exist would be answered with a modal warning no one closes.
    const bool all_exist = !answer->selected.isEmpty()
        && std::all_of(answer->selected.cbegin(), answer->selected.cend(),
                       [](const QString &path) { return QFileInfo::exists(path); });
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QPushButton *accept = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (all_exist && accept && accept->isEnabled())
        QTest::mouseClick(accept, Qt::LeftButton);
    answer->accepted = !dialog->isVisible();
    if (!answer->accepted)
        dialog->reject();
}

// Clicks `button`, which opens a file dialog, and answers that dialog.
inline void clickAndAnswer(QAbstractButton *button, DialogAnswer &answer)
{
    whenModal<QFileDialog>([&answer](QFileDialog *dialog) { fillFileDialog(dialog, &answer); });
    click(button);
}

// `"a" "b c"`: several names as the file name field takes them.
inline QString quotedNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    return quoted.join(QLatin1Char(' '));
}

// A photo of one flat colour, saved in the format its suffix names.
inline bool writeFlatPhoto(const QString &path, QSize size, QColor colour = QColor(128, 128, 128))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

// The mean colour of the square of side 2 * half + 1 around `centre`.
inline QColor meanColour(const QImage &image, QPoint centre, int half)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y) {
        for (int x = centre.x() - half; x <= centre.x() + half; ++x) {
            if (!image.valid(x, y))
                continue;
            const QRgb pixel = image.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
            ++n;
        }
    }
    if (n == 0)
        return {};
    return QColor(int(r / n), int(g / n), int(b / n));
}

// One run of the program in this process: the working folder with a photo folder and a saving
// folder, the collection server, and the main window once opened.
class WindowSession : public test_support::WindowTestFixture
{
public:
    WindowSession()
    {
        QDir().mkpath(photoFolder());
        QDir().mkpath(savingFolder());
    }

    ~WindowSession()
    {
        if (window)
            window->close();
        window.reset();
    }

    WindowSession(const WindowSession &) = delete;
    WindowSession &operator=(const WindowSession &) = delete;

    // The number of events once no new one has arrived for a while, so that what a step sends
    // can be told from what came before it.
    qsizetype settledEventCount() const
    {
        QElapsedTimer clock;
        clock.start();
        qsizetype count = eventNames().size();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300 && clock.elapsed() < 5000) {
            QTest::qWait(20);
            if (const qsizetype now = eventNames().size(); now != count) {
                count = now;
                quiet.restart();
            }
        }
        return count;
    }

    // The names that arrived after the first `from` events.
    QStringList eventNamesFrom(qsizetype from) const { return eventNames().mid(from); }

    Ui_MainWindow &ui() { return *window->ui; }
    QString photoFolder() const { return dir.filePath(QStringLiteral("photos")); }
    QString photo(const QString &name) const { return QDir(photoFolder()).filePath(name); }
    // Cyrillic letters and a space, as a user's folder may well have.
    QString savingFolder() const { return dir.filePath(QStringLiteral("копии фото")); }

    void openWindow()
    {
        window = std::make_unique<MainWindow>(QString::fromLatin1(APP_VERSION));
        QVERIFY(test_support::showActive(*window));
    }

    // Imports `names` from the photo folder through `button` and the file dialog it opens.
    void importPhotos(QAbstractButton *button, const QStringList &names)
    {
        DialogAnswer answer;
        answer.folder = photoFolder();
        answer.typed = names.size() == 1 ? names.constFirst() : quotedNames(names);
        clickAndAnswer(button, answer);
        QVERIFY(answer.seen);
        QStringList expected;
        for (const QString &name : names)
            expected.append(photo(name));
        QCOMPARE(answer.selected, expected);
        QVERIFY(answer.accepted);
    }

    void chooseSavingFolder(const QString &folder)
    {
        click(ui().savingSettingsButton);
        DialogAnswer answer;
        answer.folder = QFileInfo(folder).absolutePath();
        answer.typed = QFileInfo(folder).fileName();
        clickAndAnswer(ui().pickSavingFolderButton, answer);
        QVERIFY(answer.seen);
        QCOMPARE(answer.selected, QStringList{folder});
        QVERIFY(answer.accepted);
        QCOMPARE(ui().SavingFolderLineEdit->text(), folder);
    }

    void setCopiesPerPhoto(int copies)
    {
        QSpinBox *spin = ui().createCopiesPerPhotoSpinBox;
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(copies));
        QTest::keyClick(spin, Qt::Key_Tab);
        QCOMPARE(spin->value(), copies);
    }

    // Starts a batch from the saving page and waits for its end.
    void runBatchToItsEnd(int time_limit_ms = 120000)
    {
        click(ui().savingSettingsButton);
        click(ui().batchUniqueizationButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"), time_limit_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!window->ffmpegIsBusy, time_limit_ms);
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace window_driver
