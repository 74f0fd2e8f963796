/*
 * Connects the main window's buttons and its photo list to the code that acts on them. Menu
 * buttons go to the page manager, import buttons to the importer and preview buttons to the
 * preview controls, while the others call the window itself. The window's form and these three
 * companions have to exist before the call, because their plain pointers are read once and
 * captured by the lambdas. A second call would connect everything twice, so one click would act
 * twice.
 */
#include "ui_managment/ui_setup/signals_setup.h"

#include "main_window.h"
#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

void setup_signals(MainWindow &main_window)
{
    Ui_MainWindow &ui = *main_window.ui;
    MainWindow *window = &main_window;

    // The window owns the group as a child; nothing else refers to it.
    auto *group = new QButtonGroup(window);
    // In an exclusive group checking one menu button unchecks the one before it. This affects
    // checkable buttons only, and the group itself switches no page; that is done by the click
    // connections below.
    for (QPushButton *button : {ui.importPageButton, ui.savingSettingsButton, ui.photoParametrsButton,
                                ui.photoEffectsButton, ui.watermarkButton})
        group->addButton(button);
    group->setExclusive(true);

    // The companions are plain classes; the window is the context that ends each connection.
    PageManager *pages = main_window.page_manager.get();
    // The lambdas copy these raw pointers. Replacing a companion object later would leave them
    // pointing at the old one.
    PhotoImporter *importer = main_window.photo_importer.get();
    ImagePreviewControls *preview = main_window.image_preview_controls.get();
    // The slot parameter is generic, so lambdas and member functions of the window both fit. The
    // signal's checked flag is dropped for slots that take no argument.
    const auto on_click = [window](QPushButton *button, auto slot) {
        QObject::connect(button, &QPushButton::clicked, window, slot);
    };

    on_click(ui.importPageButton, [pages] { pages->show_import_page(); });
    on_click(ui.savingSettingsButton, [pages] { pages->show_saving_parametrs_page(); });
    on_click(ui.photoParametrsButton, [pages] { pages->show_photo_parametrs_page(); });
    on_click(ui.photoEffectsButton, [pages] { pages->show_photo_effects_page(); });
    on_click(ui.watermarkButton, [pages] { pages->show_watermark_page(); });
    on_click(ui.headerMenuButton, &MainWindow::show_header_menu);
    on_click(ui.headerExitButton, &QWidget::close);
    on_click(ui.headerMinimizeToTaskbarButton, &MainWindow::minimize_to_taskbar);
    on_click(ui.headerChangeWindowSize, &MainWindow::toggle_window_size);
    on_click(ui.batchUniqueizationButton, &MainWindow::toggle_batch_uniqueization);
    on_click(ui.pickSavingFolderButton, &MainWindow::open_folder_dialog);
    on_click(ui.pickWatermarkFileButton, &MainWindow::open_watermark_file_dialog);
    on_click(ui.importPhotosButton, [importer] { importer->import_files(); });
    on_click(ui.onBeginningImportPhotosButton, [importer] { importer->import_files(); });
    on_click(ui.addWatermarkMaskButton, &MainWindow::show_watermark_popup);
    on_click(ui.randomParametersPreviewButton, [preview] { preview->toggle_random_parameters_and_preview(); });
    on_click(ui.onePhotoBackButton, [preview] { preview->show_photo_by_index(-1); });
    on_click(ui.onePhotoForwardButton, [preview] { preview->show_photo_by_index(+1); });
    on_click(ui.VQEReferralPushButton, &MainWindow::open_website_VQE_url);

    // Connected directly because on_click handles only a button's clicked signal.
    QObject::connect(ui.importedPhotosListWidget, &QListWidget::itemDoubleClicked, window,
                     &MainWindow::load_photo_from_list);
}
