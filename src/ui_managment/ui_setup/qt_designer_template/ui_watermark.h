#pragma once

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Widget tree of the watermark editor window. Every field points into the host's
// parent-child tree; the host frees them.
class Ui_Form
{
public:
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *pictureLabel = nullptr;
    QLabel *textInstructionsLabel = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QLabel *LMCIco = nullptr;
    QLabel *LMCDescriptionLabel = nullptr;
    QLabel *RMCIco = nullptr;
    QLabel *RMCDescriptionLabel = nullptr;
    QLabel *smallBrushLabel = nullptr;
    QSlider *brushSizeSlider = nullptr;
    QLabel *bigBrushLabel = nullptr;
    QPushButton *addCoordinatesButton = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;

    void setupUi(QWidget *Form);
    void retranslateUi(QWidget *Form);
};

namespace Ui {
class Form : public Ui_Form
{
};
} // namespace Ui
