/*
 * Serves the header menu, the about box and the links to web pages. The menu's two actions lead to
 * the support page and the about box, and both page openers go through one helper that ignores an
 * empty address. Each opener also reports its click to analytics, whether or not a page was
 * opened.
 */
#include "main_window.h"

#include "analytics/analytics_core.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QIcon>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

// Free function, so it names the translation context itself. Without a matching translation the
// source text comes back unchanged.
QString tr_text(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// An address that is not configured opens nothing.
void open_address(const QString &address)
{
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

} // namespace

void MainWindow::show_header_menu()
{
    // One menu per click, freed when it closes.
    QMenu menu(this);
    connect(menu.addAction(tr_text("Поддержка")), &QAction::triggered, this, &MainWindow::open_website_support_url);
    connect(menu.addAction(tr_text("О приложении")), &QAction::triggered, this, &MainWindow::show_about_app_dialog);
    // exec takes a global position and blocks until the menu closes, so the local menu outlives
    // the action it triggers.
    menu.exec(ui->headerMenuButton->mapToGlobal(ui->headerMenuButton->rect().bottomLeft()));
}

void MainWindow::show_about_app_dialog()
{
    QMessageBox box;
    box.setWindowIcon(windowIcon());
    box.setWindowTitle(tr_text("QAV - О приложении"));
    box.setTextFormat(Qt::PlainText);
    // The list of credits is one source string joined from several literals: changing one line of
    // it makes an existing translation of the whole stop matching.
    box.setText(tr_text("Версия приложения - ") + APP_VERSION + QStringLiteral("\n\n")
                + tr_text("Благодарность за помощь в разработке | Kudos to:") + QLatin1Char('\n')
                + tr_text("Команда разработки\n"
                          "Команда дизайна\n"
                          "Команда тестирования\n"
                          "Служба поддержки пользователей\n"
                          "Переводчики и редакторы\n"
                          "Первые пользователи и бета-тестеры"));
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void MainWindow::open_website_support_url()
{
    open_address(support_address);
    send_analytics_event(QStringLiteral("support_button_clicked"));
}

// Tests the address before adding the query, since the joined text would no longer be empty and
// open_address would let it through. The address must not carry a query of its own, as one is
// started here.
void MainWindow::open_website_VQE_url()
{
    // The site reads the user id exactly as stored, Base64 characters and all.
    if (!referral_site_address.isEmpty())
        open_address(referral_site_address + QStringLiteral("?user_id=") + user_id()
                     + QStringLiteral("&utm_source=other_apps&utm_medium=referral&utm_campaign=QAV"));
    send_analytics_event(QStringLiteral("refferal_button_clicked"));
}
