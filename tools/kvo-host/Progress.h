// Progress of a run: a bar redrawn in place on a terminal, plain lines otherwise (a log file, a pipe).
// Voucher lines take about 750 ms each, so the bar also says how long the vouchers still take.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace KvoHost {

class TProgress {
public:
    virtual ~TProgress() = default;
    // A new stage ("vouchers") of Total steps; Millis is the time one step takes, 0 when unknown.
    virtual void Begin(const std::string& Stage, size_t Total, unsigned Millis) = 0;
    virtual void Step(size_t Done) = 0;
    virtual void End() = 0;
    // A message to Stream, between progress lines (a bar is cleared first and drawn again after).
    virtual void Message(std::FILE* Stream, const std::string& Text) = 0;
};

// A bar on Out when Terminal, plain lines otherwise.
std::unique_ptr<TProgress> MakeProgress(std::FILE* Out, bool Terminal);

}  // namespace KvoHost
