#pragma once

// Told how far a long piece of work has come (the window shows a progress dialog).
class TProgress {
public:
    virtual ~TProgress() = default;
    virtual void Step(long long done, long long total) = 0;
};
