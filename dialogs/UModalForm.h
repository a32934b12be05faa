#pragma once

#include "qt/UFonts.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// A fixed-size modal form closing with the modal results of the yes/no kind:
// BtnYes gives 6 and is the default button (Enter), BtnNo gives 7 and is the
// cancel button (Esc), the close box gives 2.
class TModalForm : public QDialog {
    Q_OBJECT
public:
    TModalForm(const QString& objectName, const QString& caption, int clientWidth, int clientHeight,
               const QFont& font, QWidget* parent = nullptr);

protected:
    // An edit named `name` with its label standing above it.
    QLineEdit* AddLabeledEdit(QWidget* parent, const QString& name, const QString& label, int left, int top,
                              int width, int height = 20, int spacing = 3);
    QPushButton* AddYesButton(const QString& caption, const QRect& geometry);
    QPushButton* AddNoButton(const QString& caption, const QRect& geometry);

    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QPushButton* FCancelButton = nullptr;
};
