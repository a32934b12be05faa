#include "commands/UServices.h"

std::string TScriptedInputBox::Ask(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultText)
{
    Asked.push_back({caption, prompt, defaultText});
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
    if (Answers.empty())
        return mrCancel;
    Answer answer = std::move(Answers.front());
    Answers.pop_front();
    for (auto& [edit, text] : answer.Typed)
        Texts[edit] = text;
    return answer.Result;
}
