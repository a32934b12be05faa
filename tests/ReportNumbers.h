#pragma once

// The rule for every number a report prints, shared by the bad-input sweeps of the
// command-line tool and of the window.

#include "text/UNumText.h"

#include <sstream>
#include <string>

// The first line of the log whose number is not printed as the program prints numbers, or ""
// when every one is: the general format, INF or -INF for a force beyond the doubles, and NAN only
// for the angles of such a force. Names, headings and notices carry no number.
inline std::string FirstMalformedNumber(const std::string& log)
{
    const std::string wideColon = "：";
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("名称：", 0) == 0)
            continue;
        const std::size_t ascii = line.rfind(':');
        const std::size_t wide = line.rfind(wideColon);
        std::size_t start;
        if (ascii != std::string::npos && (wide == std::string::npos || ascii > wide))
            start = ascii + 1;
        else if (wide != std::string::npos)
            start = wide + wideColon.size();
        else
            continue;
        const std::string number = line.substr(start);
        double value = 0;
        const bool general = TryStrToFloat(number, value) && FloatToStr(value) == number;
        const bool angleOfAnInfiniteForce = number == "NAN" && line.find("角度") != std::string::npos;
        if (!general && number != "INF" && number != "-INF" && !angleOfAnInfiniteForce)
            return line;
    }
    return "";
}
