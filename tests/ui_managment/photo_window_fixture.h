#pragma once

// What the photo tests share: a main window built in a temporary working folder, the usage
// events it sends as the loopback collection server receives them, real photo files, and a
// hand on the modal dialogs and menus the window opens.

#include "analytics/analytics_core.h"
#include "main_window.h"
#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include "http_test_server.h"
#include "output_capture.h"
#include "test_support.h"
#include "window_test_fixture.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include <functional>
#include <memory>

namespace photo_test {

struct UsageEvent
{
    QString name;
    QMap<QString, QString> params;   // without the three every event carries
};

// A main window as the program builds it, in a fresh working folder without a settings file,
// with its usage events going to the loopback collection server.
class PhotoWindow
{
public:
    PhotoWindow()
    {
        window = m_fixture.makeWindow();
        take_events();   // what construction sent is not ours to check here
    }

    MainWindow &main() { return *window; }
    Ui_MainWindow &ui() { return *window->ui; }
    QListWidget *list() { return window->ui->importedPhotosListWidget; }
    const test_support::TempWorkDir &dir() const { return m_fixture.dir; }

    // Every event sent since the last call, in the order the server received them: waits until
    // each pending event has been delivered (by stopping the analytics thread, then starting it
    // again for what follows).
    QList<UsageEvent> take_events()
    {
        {
            test_support::OutputCapture quiet;
            stop_event_loop();
        }
        const QList<test_support::RecordedRequest> requests = m_fixture.server.requestsTo("/mp/collect");
        QList<UsageEvent> events;
        for (qsizetype i = m_taken; i < requests.size(); ++i)
            events.append(parse(requests.at(i)));
        m_taken = requests.size();
        m_fixture.startAnalytics();
        return events;
    }

    QStringList take_event_names()
    {
        QStringList names;
        for (const UsageEvent &event : take_events())
            names.append(event.name);
        return names;
    }

    // A real picture file below the working folder: a gradient over `base`, in the format of the
    // name's suffix.
    QString photo(const QString &name, QSize size = QSize(64, 48), const QColor &base = QColor(40, 120, 200))
    {
        return test_support::writeTestImage(dir().filePath(name), size.width(), size.height(), base);
    }

    // A file with a picture's name and no picture in it.
    QString not_a_photo(const QString &name) { return dir().writeFile(name, "these bytes are no picture\n"); }

    QStringList item_texts()
    {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts.append(list()->item(row)->text());
        return texts;
    }

    QStringList item_paths()
    {
        QStringList paths;
        for (int row = 0; row < list()->count(); ++row)
            paths.append(list()->item(row)->data(Qt::UserRole).toString());
        return paths;
    }

private:
    static UsageEvent parse(const test_support::RecordedRequest &request)
    {
        UsageEvent event;
        const QList<nlohmann::json> events = test_support::WindowTestFixture::eventsOf(request);
        if (events.isEmpty())
            return event;
        const nlohmann::json &first = events.constFirst();
        event.name = QString::fromStdString(first.value("name", std::string()));
        for (const auto &[key, value] : first["params"].items()) {
            if (key == "app_name" || key == "app_version" || key == "user_id")
                continue;
            event.params.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        }
        return event;
    }

    test_support::WindowTestFixture m_fixture;
    qsizetype m_taken = 0;

public:
    // Declared last: released first, before the analytics component and the working folder.
    std::unique_ptr<MainWindow> window;
};

// Runs `act` on the next modal widget (or popup menu) once it is open, from the event loop of
// the dialog itself; gives `act` no widget when none opens within five seconds.
inline void when_open(std::function<void(QWidget *)> act, bool popup = false)
{
    test_support::whenShown(
        [popup] { return popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget(); },
        std::move(act), 5000, true);
}

// Clicks the dialog's own accept button ("Open" or "Choose").
inline void press_accept(QFileDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (QPushButton *button = box ? box->button(QDialogButtonBox::Open) : nullptr)
        button->click();
    else
        QMetaObject::invokeMethod(dialog, "accept");
}

// Answers the next file dialog: in `folder`, the files `names` (typed into its name field the
// way a user types several), accepted; no names rejects it. `seen` tells whether a file dialog
// opened at all.
inline void answer_file_dialog(const QString &folder, const QStringList &names, bool *seen = nullptr)
{
    when_open([folder, names, seen](QWidget *open) {
        auto *dialog = qobject_cast<QFileDialog *>(open);
        if (seen)
            *seen = dialog != nullptr;
        if (!dialog) {
            if (open)
                open->close();
            return;
        }
        if (names.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        QString typed;
        if (names.size() == 1) {
            typed = names.first();
        } else {
            for (const QString &name : names)
                typed += QLatin1Char('"') + name + QStringLiteral("\" ");
        }
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(typed);
        press_accept(dialog);
    });
}

} // namespace photo_test
