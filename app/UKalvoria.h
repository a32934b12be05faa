#pragma once

#include <QApplication>
#include <functional>
#include <string>

extern const char* const ApplicationTitle;

// The application object: an exception that slips out of an event handler is
// shown in the error box instead of crossing Qt's event loop.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error box: the message with a full stop, the reason (where known) on a line
// of its own under it, the application title as caption, the critical icon and an OK button.
void ShowException(const std::string& message, const std::string& reason = std::string());
std::string ErrorBoxText(const std::string& message, const std::string& reason = std::string());

// Runs a command; any exception abandons it and is shown in the error box.
void Guarded(const std::function<void()>& command);

// The main window and the four dialogs, created once in this order.
void CreateForms();
void DestroyForms();
