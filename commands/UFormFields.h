#pragma once

#include "commands/UServices.h"
#include "text/UException.h"
#include "text/UNumText.h"

#include <cstdint>

// A form's number fields read into locals: a field that does not convert goes back to the form
// (which shows why and selects it) and the reading stops, so the command stores nothing.

inline bool ReadFloatField(TForm& form, const char* edit, double& value)
{
    try {
        value = StrToFloat(form.Text(edit));
        return true;
    } catch (const EConvertError& e) {
        form.FieldRefused(edit, e);
        return false;
    }
}

inline bool ReadIntField(TForm& form, const char* edit, std::int32_t& value)
{
    try {
        value = StrToInt(form.Text(edit));
        return true;
    } catch (const EConvertError& e) {
        form.FieldRefused(edit, e);
        return false;
    }
}
