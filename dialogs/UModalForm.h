#pragma once

#include "qt/UFonts.h"
#include "qt/UQtServices.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// A fixed-size modal form closing with the modal results of the yes/no kind:
// BtnYes gives 6 and is the default button (Enter), BtnNo gives 7 and is the
// cancel button (Esc), the close box gives 2. Enter and Space press the button
// that has the focus; Enter presses BtnYes while no button has it.
class TModalForm : public QDialog, public TOpensAtField {
    Q_OBJECT
public:
    TModalForm(const QString& objectName, const QString& caption, int clientWidth, int clientHeight,
               const QFont& font, QWidget* parent = nullptr);

    // The next showing starts in field with its text selected, so typing replaces it.
    void OpenAtField(QLineEdit* field) override;

protected:
    // An edit named `name` with its label standing above it.
    QLineEdit* AddLabeledEdit(QWidget* parent, const QString& name, const QString& label, int left, int top,
                              int width, int height = 20, int spacing = 3);
    QPushButton* AddYesButton(const QString& caption, const QRect& geometry);
    QPushButton* AddNoButton(const QString& caption, const QRect& geometry);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QPushButton* FCancelButton = nullptr;
    // The field the form opens with, every time: the form is reused, and a focus left on
    // 放弃 would make the next Enter throw the new values away.
    QWidget* FStartField = nullptr;
    QLineEdit* FOpenAt = nullptr;
};
