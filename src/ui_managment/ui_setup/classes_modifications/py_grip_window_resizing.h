#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class Ui_MainWindow;

// An invisible strip along one edge or corner of the frameless window that only shows the
// matching resize cursor. It leaves every mouse event to the window, which does the resizing.
class PyGrips : public QWidget
{
    Q_OBJECT

public:
    static constexpr int grip_thickness = 10;

    // `position` is one of "top_left", "top_right", "bottom_left", "bottom_right",
    // "top", "bottom", "left", "right"; any other key leaves the grip without cursor or place.
    PyGrips(QWidget *parent, const QString &position, Ui_MainWindow *ui = nullptr);

    void init_grip();
    void update_grip_position();

    QString position;
    Ui_MainWindow *ui;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_window;
};
