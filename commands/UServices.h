#pragma once

#include "lattice/UProgress.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class EConvertError;

// The small services that commands ask of the desktop: an input box, message
// boxes and modal forms. The window gives real dialogs; the command-line tool
// and the tests give scripted answers.

// Modal results as the forms report them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Message-box styles.
enum TMessageStyle { mbStop = 16, mbExclamation = 48 };

class TInputBox {
public:
    virtual ~TInputBox() = default;
    // The edit's text on OK, the default text on Cancel.
    virtual std::string Ask(const std::string& caption, const std::string& prompt, const std::string& defaultText) = 0;
};

class TMessageBox {
public:
    virtual ~TMessageBox() = default;
    virtual int Show(const std::string& text, const std::string& caption, int style) = 0;
};

// A dialog form seen through the names of its edits; a choice among items (a combo box) reads
// and is set by the text of its item.
class TForm {
public:
    virtual ~TForm() = default;
    virtual std::string Text(const std::string& edit) const = 0;
    virtual void SetText(const std::string& edit, const std::string& text) = 0;
    virtual void SetEditVisible(const std::string& edit, bool visible) = 0;
    virtual int ShowModal() = 0;
    // The text of `edit` did not convert. The window shows the conversion message as its error
    // box does and opens the form next time with that text selected; a form that nobody sits at
    // (the command-line tool) lets the error end the run.
    virtual void FieldRefused(const std::string& edit, const EConvertError& error);
};

// One stage of a longer piece of work: its steps fill [From, To) of Whole's Total.
class TProgressStage : public TProgress {
public:
    TProgressStage(TProgress* whole, long long from, long long to, long long total)
        : FWhole(whole), FFrom(from), FTo(to), FTotal(total)
    {
    }
    void Step(long long done, long long total) override;

private:
    TProgress* FWhole;
    long long FFrom, FTo, FTotal;
};

// Answers given in advance; nullopt stands for Cancel.
class TScriptedInputBox : public TInputBox {
public:
    struct Question {
        std::string Caption, Prompt, DefaultText;
    };
    std::deque<std::optional<std::string>> Answers;
    std::vector<Question> Asked;

    std::string Ask(const std::string& caption, const std::string& prompt, const std::string& defaultText) override;
};

// Records every message; Show() answers OK.
class TScriptedMessageBox : public TMessageBox {
public:
    struct Message {
        std::string Text, Caption;
        int Style = 0;
    };
    std::vector<Message> Shown;

    int Show(const std::string& text, const std::string& caption, int style) override;
};

// Holds edit texts; each ShowModal takes the next answer: the texts the user types, then the result.
// With no answer left the form is closed by its close box.
class TScriptedForm : public TForm {
public:
    struct Answer {
        int Result = mrYes;
        std::vector<std::pair<std::string, std::string>> Typed;
    };
    std::map<std::string, std::string> Texts;
    std::map<std::string, bool> Hidden;
    std::deque<Answer> Answers;
    int ShowCount = 0;
    // What was visible while the form was shown last.
    std::map<std::string, bool> HiddenWhenShown;
    // False: a refused field is recorded and the form answers again, as a person at the window would.
    bool RefusalEndsRun = true;
    struct Refusal {
        std::string Edit, Message;
    };
    std::vector<Refusal> Refused;

    std::string Text(const std::string& edit) const override;
    void SetText(const std::string& edit, const std::string& text) override;
    void SetEditVisible(const std::string& edit, bool visible) override;
    int ShowModal() override;
    void FieldRefused(const std::string& edit, const EConvertError& error) override;
};

// The long part of a command (a computation, a listing, a record file): the window runs it on a
// thread of its own while it stays live, shows its progress and lets the user stop it; the
// command-line tool and the tests run it in place. The work must touch nothing of the front end.
class TBackground {
public:
    virtual ~TBackground() = default;
    // Runs work, named by what (in Chinese, such as "计算晶体的总势能"), which tells the progress it is
    // given how far it has come; that progress throws EWorkCancelled once the user has stopped the
    // work. True when the work ran to its end, false when it was stopped; any other exception of
    // the work reaches the caller.
    virtual bool Run(const std::string& what, const std::function<void(TProgress&)>& work) = 0;
};

// Runs the work on the calling thread. Stop, when set (by a signal handler or another thread),
// stops the work at its next step; Told hears every step before that check.
class TInPlaceBackground : public TBackground {
public:
    const std::atomic<bool>* Stop = nullptr;
    std::function<void(const std::string& what, long long done, long long total)> Told;
    // Told when a work ends, however it ends (kalvoria-cli clears its progress line).
    std::function<void()> Ended;
    // The names of the works run, in order, and of the last one stopped.
    std::vector<std::string> Ran;
    std::string Stopped;

    bool Run(const std::string& what, const std::function<void(TProgress&)>& work) override;
};
