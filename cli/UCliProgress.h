#pragma once

#include <chrono>
#include <ostream>
#include <string>

// kalvoria-cli's progress line on standard error (a terminal): the work's name, its share done
// and the time left, rewritten in place at most ten times a second, first after a moment (short
// work shows nothing) and cleared when the work ends.
class TProgressLine {
public:
    explicit TProgressLine(std::ostream& err) : FErr(err) {}
    void Told(const std::string& what, long long done, long long total);
    void End();
    // The line's text (without the carriage return and the erasing).
    static std::string Text(const std::string& what, long long done, long long total, long long elapsedMs);
    static constexpr long long ShowAfterMs = 300;

private:
    using TClock = std::chrono::steady_clock;
    std::ostream& FErr;
    std::string FWhat;
    TClock::time_point FStart, FShown;
    bool FStarted = false;
    bool FOnScreen = false;
};
