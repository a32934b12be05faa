/*
 * Scripted dialogs answer from queues filled in advance and record every question, message and
 * refusal. TProgressStage maps one stage's progress onto a larger whole. TInPlaceBackground runs
 * work on the calling thread and hands it a TCheckedProgress, which reports each step and throws
 * EWorkCancelled once Stop is set.
 */
#include "commands/UServices.h"

#include "text/UException.h"

std::string TScriptedInputBox::Ask(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultText)
{
    Asked.push_back({caption, prompt, defaultText});
    // An empty queue or a nullopt answer both give the default text, as Cancel would.
    if (Answers.empty())
        return defaultText;
    std::optional<std::string> answer = std::move(Answers.front());
    Answers.pop_front();
    return answer ? *answer : defaultText;
}

int TScriptedMessageBox::Show(const std::string& text, const std::string& caption, int style)
{
    Shown.push_back({text, caption, style});
    return mrOk;
}

std::string TScriptedForm::Text(const std::string& edit) const
{
    auto it = Texts.find(edit);
    return it == Texts.end() ? std::string() : it->second;
}

void TScriptedForm::SetText(const std::string& edit, const std::string& text)
{
    Texts[edit] = text;
}

void TScriptedForm::SetEditVisible(const std::string& edit, bool visible)
{
    Hidden[edit] = !visible;
}

int TScriptedForm::ShowModal()
{
    ++ShowCount;
    HiddenWhenShown = Hidden;
    // With no answer left the result is mrCancel, as the close box gives.
    if (Answers.empty())
        return mrCancel;
    Answer answer = std::move(Answers.front());
    Answers.pop_front();
    // The typed texts are stored before the result is returned, so the caller reads them with
    // Text() afterwards.
    for (auto& [edit, text] : answer.Typed)
        Texts[edit] = text;
    return answer.Result;
}

void TProgressStage::Step(long long done, long long total)
{
    if (!FWhole)
        return;
    // Example: a stage filling [20, 60) of 100, at step 3 of 4, gives part 0.75 and reports 20 +
    // 30 = 50 of 100. A total of zero or below counts as complete and reports 60.
    const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    FWhole->Step(FFrom + static_cast<long long>(part * static_cast<double>(FTo - FFrom)), FTotal);
}

void TForm::FieldRefused(const std::string&, const EConvertError& error)
{
    throw error;
}

void TScriptedForm::FieldRefused(const std::string& edit, const EConvertError& error)
{
    Refused.push_back({edit, error.what()});
    if (RefusalEndsRun)
        throw error;
}

namespace {

class TCheckedProgress : public TProgress {
public:
    TCheckedProgress(const TInPlaceBackground& owner, const std::string& what) : FOwner(owner), FWhat(what) {}
    void Step(long long done, long long total) override
    {
        if (FOwner.Told)
            FOwner.Told(FWhat, done, total);
        if (FOwner.Stop && FOwner.Stop->load())
            throw EWorkCancelled();
    }

private:
    const TInPlaceBackground& FOwner;
    // Refers to Run's what argument, which outlives this object because the object only lives
    // inside Run.
    const std::string& FWhat;
};

} // namespace

bool TInPlaceBackground::Run(const std::string& what, const std::function<void(TProgress&)>& work)
{
    Ran.push_back(what);
    // The destructor calls Ended on every way out of Run: a finished run, a stopped run, or an
    // exception that escapes.
    struct TEnd {
        const std::function<void()>& Ended;
        ~TEnd()
        {
            if (Ended)
                Ended();
        }
    } end{Ended};
    TCheckedProgress progress(*this, what);
    try {
        // A stop given before the work began stops it at once.
        if (Stop && Stop->load()) {
            Stopped = what;
            return false;
        }
        work(progress);
    } catch (const EWorkCancelled&) {
        Stopped = what;
        return false;
    }
    return true;
}
