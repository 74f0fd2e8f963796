// The form's text pass: every text of the main window, in one pass after the tree is built.

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include <iterator>

namespace {

// Looks the source text up under the fixed context "MainWindow" and returns its translation, or
// the source text itself when no installed translator has an entry for it. The Russian literals
// below are therefore both lookup key and fallback. Editing one, even by a single space, changes
// the key, and a translation made for the old wording no longer matches.
QString tr(const char *sourceText)
{
    // The disambiguation argument is null, so equal source texts share one translation: "Яркость"
    // as a group title and "Яркость" as a table column cannot be told apart through this helper.
    return QCoreApplication::translate("MainWindow", sourceText, nullptr);
}

} // namespace

// Empty texts are set as they are: on a picture label or an icon button they keep the picture.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    // From here on the widget pointers are used without a null test, so the whole tree, with the
    // combo box entries and table header items, has to exist before this call.
    MainWindow->setWindowTitle(tr("Glimmerane"));

    // Title bar
    headerAppLogo->setText(QString());
    headerMenuButton->setText(tr("Меню"));
    headerMinimizeToTaskbarButton->setText(QString());
    headerChangeWindowSize->setText(QString());
    headerExitButton->setText(QString());

    // Menu column
    importPageButton->setText(tr("Загруженные фото"));
    label_12->setText(QString());
    photoParametrsButton->setText(tr("Параметры фото"));
    label_14->setText(QString());
    photoEffectsButton->setText(tr("Эффекты"));
    label_26->setText(QString());
    watermarkButton->setText(tr("Водяной знак"));
    label_23->setText(QString());
    // The leading space belongs to the text and to its key. A translation entry for the word
    // without the space would not be found, and the Russian text would be shown instead.
    savingSettingsButton->setText(tr(" Сохранение"));

    // Import page
    importPhotosButton->setText(tr("Загрузить изображения"));
    // A raw literal with the delimiter "tip" lets the HTML keep its plain double quotes; it ends
    // at the closing parenthesis followed by tip and a quote. The whole HTML string is one key, so
    // a change to a tag or a style breaks the match just as a change of wording does. Quotes that
    // the user should see are written as &quot; because Qt renders the tip as rich text.
    label_44->setToolTip(tr(R"tip(<html><head/><body><p>Вы можете загружать больше изображений нажав на кнопку слева.</p><p>В списке выше отображаются все изображения которые будут обработаны при массовой уникализации.</p><p><span style=" text-decoration: underline;">Удаление:</span></p><p>Вы можете удалять изображения из списка нажав <span style=" font-weight:700;">правой кнопкой мышки</span> по нужному изображению и выбрать &quot;Удалить&quot;.</p><p>Если нужно удалить сразу несколько изображений - выберите несколько изображений зажав <span style=" font-weight:700;">левую кнопку мыши, </span>а затем кликнув <span style=" font-weight:700;">правой кнопкой мыши</span> на любом из них и выберите &quot;Удалить&quot;.</p><p>Кнопка &quot;Delete&quot;, на клавиатуре, также удаляет выбранные изображения.</p><p><span style=" text-decoration: underline;">Предпросмотр:</span></p><p>Вы можете выбрать нужное изображения для предпросмотра (Большое окно справа) нажав правой кнопкой мышки по нужному изображению и выбрать &quot;Добавить в предпросмотр&quot;.</p></body></html>)tip"));
    label_44->setText(QString());

    // Photo parameters page
    groupBox->setTitle(tr("Яркость"));
    // The tips for brightness, contrast and sharpness look like one template, but each is a full
    // literal with its own key. A reworded sentence has to be edited in each of the three and
    // translated three times.
    label_40->setToolTip(tr(R"tip(<html><head/><body><p>Меняет <span style=" font-weight:700;">яркость</span> в каждом созданном изображении на случайное значение. </p><p>Случайное значение выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_40->setText(QString());
    // The two spaces between the words are part of the key, here and in the contrast and sharpness
    // captions, so tidying them up also means updating the translations.
    changePhotoBrightnessStatus->setText(tr("Изменить  яркость"));
    // The bounds are plain text and are not read from a slider. If the permitted range changes,
    // this pair has to be changed by hand; the same holds for the other percent and degree
    // captions below.
    label_5->setText(tr("-50%"));
    label_6->setText(tr("50%"));
    groupBox_2->setTitle(tr("Контрастность"));
    label_45->setToolTip(tr(R"tip(<html><head/><body><p>Меняет <span style=" font-weight:700;">контрастность</span> в каждом созданном изображении на случайное значение. </p><p>Случайное значение выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_45->setText(QString());
    changePhotoContrastStatus->setText(tr("Изменить  контрастность"));
    label_7->setText(tr("-50%"));
    label_8->setText(tr("50%"));
    groupBox_3->setTitle(tr("Резкость"));
    label_46->setToolTip(tr(R"tip(<html><head/><body><p>Меняет <span style=" font-weight:700;">резкость</span> в каждом изображении на случайное значение. </p><p>Случайное значение выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_46->setText(QString());
    changePhotoSharpnessStatus->setText(tr("Изменить  резкость"));
    label_9->setText(tr("-50%"));
    label_10->setText(tr("50%"));

    // Photo effects page
    groupBox_7->setTitle(tr("Отзеркаливание"));
    // This tip quotes the choice "Случайно", which is entry 1 of the combo box filled below.
    // Renaming the entry means renaming it here too, and in the translations of both.
    label_34->setToolTip(tr(R"tip(<html><head/><body><p>Отзеркаливает изображение по горизонтали</p><p>Вариант &quot;Случайно&quot; будет отзеркаливать изображение с 50% вероятностью.</p></body></html>)tip"));
    label_34->setText(QString());
    label_3->setText(tr("Отзеркалить изображение по горизонтали"));
    // setItemText renames entries that already exist and adds none, so the three choices must have
    // been inserted before. Positions carry the meaning: 0 is no flip, 1 is random, 2 is always.
    // The position stays the same in every language while the text does not, so the index is the
    // stable way to tell the choices apart.
    photoHflipStatus->setItemText(0, tr("Нет"));
    photoHflipStatus->setItemText(1, tr("Случайно"));
    photoHflipStatus->setItemText(2, tr("Всегда"));
    groupBox_8->setTitle(tr("Полупрозрачная сетка"));
    // The line width of 1 pixel and the spacing of 1 to 200 pixels are fixed words in this tip.
    // Nothing ties them to the values used for drawing, so a change there has to be repeated here.
    label_33->setToolTip(tr(R"tip(<html><head/><body><p>Накладывает сетку с толщиной линии в 1 пиксель.</p><p>Расстояние между линиями равно случайному числу между 1 и 200 пикселей. На данный момент нет возможности задать диапазон растояния между линиями.</p><p>Прозрачность сетки выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_33->setText(QString());
    addGridStatus->setText(tr("Наложить сетку"));
    label->setText(tr("Прозрачность сетки: "));
    label_19->setText(tr("1%"));
    label_20->setText(tr("50%"));
    groupBox_9->setTitle(tr("Шум"));
    label_24->setToolTip(tr(R"tip(<html><head/><body><p>Меняет цвет каждого пикселя на картинке создавая эффект шума.</p><p>Под каждое созданное изображение шум пересчитывается индивидуально и создается уникальный узор.</p><p>Интенсивность этого эффекта выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_24->setText(QString());
    addNoiseStatus->setText(tr("Наложить шум"));
    label_11->setText(tr("Интенсивность шума: "));
    label_21->setText(tr("1%"));
    label_22->setText(tr("50%"));

    // Watermark page
    groupBox_10->setTitle(tr("Основные настройки"));
    addWatermarkStatus->setText(tr("Добавлять водяной знак"));
    // The file formats are listed as text only; the list has to be kept in step by hand with the
    // formats the program accepts for a watermark.
    label_47->setToolTip(tr(R"tip(<html><head/><body><p>Кнопка справа позволяет выбрать водяной знак. Вы можете использовать картинки в формате *.png *.jpeg *.jpg *.webp.</p><p>Рекомендуем использовать картинки *.png с прозрачным задним фоном.</p></body></html>)tip"));
    label_47->setText(QString());
    watermarkPickPathLable->setText(tr("Путь к водяному знаку"));
    // This empties the path field and does not merely translate it. The pass therefore belongs
    // before anything fills the field in: a later call would wipe a path that has already been
    // entered.
    watermarkPathLine->setText(QString());
    pickWatermarkFileButton->setText(QString());
    label_39->setToolTip(tr(R"tip(<html><head/><body><p>Каждый пиксель который Вы закрасили будет считаться уникальным местом размещения.</p><p>В дальнейшем, Ваш водяной знак будет располагаться центром в одном из мест размещения. </p><p>При создании каждого изображения - выбирается случайное место для размещения водяного знака из добавленных.</p></body></html>)tip"));
    label_39->setText(QString());
    watermarkPlacesAmountLable->setText(tr("Мест для размещения добавлено:"));
    // The count has a label of its own, apart from its caption, so the number can be updated
    // without touching translated text. Running the pass again would put the shown number back to
    // 0.
    watermarkPlacesAmountCounterLable->setText(tr("0"));
    addWatermarkMaskButton->setToolTip(tr(R"tip(<html><head/><body><p>Закрастьте области в которых приложению можно размещать водяной знак.</p></body></html>)tip"));
    addWatermarkMaskButton->setText(tr("Добавить места размещения"));
    groupBox_11->setTitle(tr("Поворот"));
    label_36->setToolTip(tr(R"tip(<html><head/><body><p><span style=" font-weight:700;">Поворачивает</span> водяной знак в каждом созданном изображении на случайное значение. </p><p>Случайное значение выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_36->setText(QString());
    rotateWatermarkStatus->setText(tr("Повернуть водяной знак"));
    label_13->setText(tr("Угол: "));
    // The degree sign is not ASCII, and translate() reads its source text as UTF-8, so this file
    // has to stay saved in that encoding, as the Cyrillic literals also require.
    label_27->setText(tr("-180°"));
    label_28->setText(tr("+180°"));
    groupBox_12->setTitle(tr("Прозрачность"));
    label_37->setToolTip(tr(R"tip(<html><head/><body><p>Меняет<span style=" font-weight:700;"> прозрачность</span> водяного знака в каждом созданном изображении на случайное значение. </p><p>Случайное значение выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_37->setText(QString());
    opacityWatermarkStatus->setText(tr("Изменить прозрачность"));
    label_15->setText(tr("Прозрачность : "));
    label_29->setText(tr("1%"));
    label_30->setText(tr("100%"));
    groupBox_13->setTitle(tr("Размер"));
    label_38->setToolTip(tr(R"tip(<html><head/><body><p>Меняет<span style=" font-weight:700;"> размер</span> водяного знака в каждом созданном изображении на случайное значение. </p><p>Случайное значение выбирается из разрешенного диапазона в слайдере ниже.</p></body></html>)tip"));
    label_38->setText(QString());
    changeSizeWatermarkStatus->setText(tr("Изменить размер"));
    label_16->setText(tr("Изменение размера:"));
    label_31->setText(tr("-100%"));
    label_32->setText(tr("100%"));

    // Saving page
    label_43->setToolTip(tr(R"tip(<html><head/><body><p>Укажите папку в которую будут сохранены обработанные изображения кликнув по кнопке с иконкой папки справа.</p></body></html>)tip"));
    label_43->setText(QString());
    label_4->setText(tr("Папка для сохранения результатов"));
    // As with the watermark path, a repeated call would clear a folder already shown here.
    SavingFolderLineEdit->setText(QString());
    pickSavingFolderButton->setText(QString());
    label_41->setToolTip(tr(R"tip(<html><head/><body><p>Выбранное количество уникальных копий будет создано для <span style=" font-weight:700;">каждого</span> изображения, которое Вы загрузили.</p></body></html>)tip"));
    label_41->setText(QString());
    label_2->setText(tr("Количество уникальных копий каждого изображения"));
    label_42->setToolTip(tr(R"tip(<html><head/><body><p>По умолчанию, все уникальные изображения будут разделены по наборам. В каждом наборе 1 уникальная копия каждого загруженного изображения.</p><p>Если нужно сохранить все уникальные копии в одну папку - поставьте галочку на этом пункте.</p></body></html>)tip"));
    label_42->setText(QString());
    saveAllPhotosInOneFolderCheckBox->setText(tr("Сохранять все изображения в одну папку"));
    // The tip of label_18 below sends the user to this button by its caption "Запуск"; the two
    // texts have to be changed together.
    batchUniqueizationButton->setText(tr("Запуск"));
    photoPreviewBefore->setText(QString());

    // Preview area
    tabWidget->setTabText(tabWidget->indexOf(previewTabPageBefore), tr("До"));
    photoPreviewAfter->setText(QString());
    tabWidget->setTabText(tabWidget->indexOf(previewTabPageAfter), tr("После"));
    randomParametersPreviewButton->setStatusTip(QString());
    randomParametersPreviewButton->setWhatsThis(QString());
    randomParametersPreviewButton->setText(QString());
    // This tip quotes four other texts of the form: the tab "После", the menu entries "Загруженные
    // фото" and "Сохранение", and the button "Запуск". Renaming one of them leaves the tip
    // pointing at a name the user cannot find unless it is edited as well.
    label_18->setToolTip(tr(R"tip(<html><head/><body><p>Клик по этой синей кнопке применяет выбранные настройки уникализации только к изображению в окне предпросмотра и открывает вкладку &quot;После&quot;.</p><p>Вы можете выбрать нужное изображение для предпросмотра дважды кликнув по нему на вкладке &quot;Загруженные фото&quot;.</p><p>Эта функция не влияет на результаты работы приложения. Она нужна только для того, чтобы увидеть приблизительный результат работы приложения и подкорректировать настройки, если нужно. Если Вас устраивают настройки приложения - нет необходимости нажимать на эту кнопку.</p><p>Для сохранения результатов и массовой обработки изображений, пожалуйста, используйте кнопку &quot;Запуск&quot; во вкладке &quot;Сохранение&quot;.</p></body></html>)tip"));
    label_18->setText(QString());
    onePhotoForwardButton->setText(QString());
    // Both preview tab titles, "До" and "После", are quoted here and have to follow any change
    // made to the setTabText calls above.
    label_25->setToolTip(tr(R"tip(<html><head/><body><p>Клик по стрелкам перелистывает изображения из списка загруженных.</p><p>Если Вам нужно сравнить результаты &quot;До&quot; и &quot;После&quot;, пожалуйста, воспользуйтесь соотвествующими вкладками в левом нижнем углу окна предпросмотра.</p><p>Вкладка &quot;После&quot; открывается после клика по синей кнопке слева.</p></body></html>)tip"));
    label_25->setText(QString());

    // Start page
    onBeginningImportPhotosButton->setText(tr("Загрузить изображение"));

    // Results table, column by column
    static constexpr const char *columnTitles[] = {
        "Название",
        "Прогресс",
        "Яркость",
        "Контрастность",
        "Резкость",
        "Отзеркалено",
        "Цвет сетки",
        "Высота сетки",
        "Ширина сетки",
        "Непрозрачность сетки",
        "Интенсивность шума",
        "Хеш-сумма оригинала",
        "Хеш-сумма нового фото",
    };
    // The place in the array is the column number: "Название" is column 0 and the thirteenth
    // title, "Хеш-сумма нового фото", is column 12. horizontalHeaderItem returns null for a column
    // without a header item, and the result is used at once, so the table needs at least thirteen
    // columns with header items set. A column inserted in the middle needs its title at the same
    // place in the array. The cast keeps the comparison between signed integers.
    for (int column = 0; column < int(std::size(columnTitles)); ++column)
        resultingPhotosTableWidget->horizontalHeaderItem(column)->setText(tr(columnTitles[column]));

    // Referral row
    fakeLabel->setText(tr("Работаешь с видео? Попробуй наше"));
    VQEReferralPushButton->setText(tr("приложение для уникализации видео"));
}
