/*
 * Draws one rewritable progress line on the error stream: Told times each piece of work from its
 * first call, stays silent for ShowAfterMs, then redraws at most every 100 ms; End erases the line
 * and resets timing.
 */
#include "cli/UCliProgress.h"

namespace {

long long Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

} // namespace

std::string TProgressLine::Text(const std::string& what, long long done, long long total, long long elapsedMs)
{
    std::string text = "正在" + what + "… ";
    text += std::to_string(total > 0 ? done * 100 / total : 0) + "%";
    if (done <= 0 || total <= 0)
        return text;
    // Time left is elapsed × remaining ÷ done, rounded up to whole seconds: 2000 ms at 25 of 100
    // gives 6000 ms, so 6 s.
    const long long left = (static_cast<long long>(static_cast<double>(elapsedMs) *
                                                   static_cast<double>(total - done) / static_cast<double>(done)) +
                            999) /
                           1000;
    // For example, 125 s shows as 2 minutes 5 seconds.
    if (left >= 60)
        return text + "，预计还需 " + std::to_string(left / 60) + " 分 " + std::to_string(left % 60) + " 秒";
    return text + "，预计还需 " + std::to_string(left) + " 秒";
}

void TProgressLine::Told(const std::string& what, long long done, long long total)
{
    const TClock::time_point now = TClock::now();
    // A new work name restarts the clock and the delay.
    if (!FStarted || what != FWhat) {
        FStarted = true;
        FWhat = what;
        FStart = now;
    }
    if (Ms(now - FStart) < ShowAfterMs || (FOnScreen && Ms(now - FShown) < 100))
        return;
    FShown = now;
    FOnScreen = true;
    // Back to the line's start, the new text, and the rest of the old one erased.
    FErr << '\r' << Text(what, done, total, Ms(now - FStart)) << "\x1b[K" << std::flush;
}

void TProgressLine::End()
{
    if (FOnScreen)
        FErr << "\r\x1b[K" << std::flush;
    FOnScreen = false;
    // The next Told starts timing afresh, even under the same name.
    FStarted = false;
}
