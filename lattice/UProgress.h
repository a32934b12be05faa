#pragma once

// Told how far a long piece of work has come (the window shows a progress dialog).
class TProgress {
public:
    virtual ~TProgress() = default;
    // May throw EWorkCancelled to stop the work: the user asked for it.
    virtual void Step(long long done, long long total) = 0;
};

// Thrown from TProgress::Step when the user stops the work. Deliberately no std::exception:
// a handler that reports errors must not report a stop as one.
struct EWorkCancelled {
};
