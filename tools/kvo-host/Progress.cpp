// The two forms of progress output.
#include "Progress.h"

namespace KvoHost {

namespace {

// Keeps one terminal line current: each draw returns to its start, erases it and writes it anew
// without a line break. FActive is true between Begin and End, while a bar stands on that line.
class TBarProgress : public TProgress {
public:
    explicit TBarProgress(std::FILE* Out) : FOut(Out) {}
    void Begin(const std::string& Stage, size_t Total, unsigned Millis) override {
        FStage = Stage;
        FTotal = Total;
        FMillis = Millis;
        FActive = true;
        Step(0);
    }
    void Step(size_t Done) override {
        FDone = Done;
        Draw();
    }
    void End() override {
        // A second End, or one without a Begin, writes no stray line break.
        if (!FActive) return;
        Draw();
        std::fputc('\n', FOut);
        std::fflush(FOut);
        FActive = false;
    }
    void Message(std::FILE* Stream, const std::string& Text) override {
        if (FActive) {
            // Flushed before the message, since Stream may be a different stream on the same
            // terminal and the text would otherwise run on from the bar.
            std::fputs("\r\x1b[K", FOut);
            std::fflush(FOut);
        }
        std::fprintf(Stream, "%s\n", Text.c_str());
        std::fflush(Stream);
        if (FActive) Draw();
    }

private:
    void Draw() {
        constexpr size_t Width = 30;
        // Rounds down: 7 of 20 steps fill 210 / 20 = 10 cells. An empty stage shows a full bar
        // instead of dividing by zero. FDone must not exceed FTotal, or Width - filled wraps
        // around.
        const size_t filled = FTotal ? FDone * Width / FTotal : Width;
        std::string bar(filled, '#');
        bar.append(Width - filled, '.');
        std::string line = "\r\x1b[K" + FStage + std::string(FStage.size() < 15 ? 15 - FStage.size() : 1, ' ') + "[" +
                           bar + "] " + std::to_string(FDone) + "/" + std::to_string(FTotal);
        if (FMillis && FDone < FTotal) {
            // Rounded up to whole seconds: 3 of 10 steps at 750 ms leave 5250 ms, shown as 6 s.
            const unsigned long long left = (FTotal - FDone) * static_cast<unsigned long long>(FMillis);
            line += "  about " + std::to_string((left + 999) / 1000) + " s left";
        }
        std::fputs(line.c_str(), FOut);
        std::fflush(FOut);
    }

    std::FILE* FOut;
    std::string FStage;
    size_t FTotal = 0, FDone = 0;
    unsigned FMillis = 0;
    bool FActive = false;
};

// One line per step, at most about twenty per stage.
class TLineProgress : public TProgress {
public:
    explicit TLineProgress(std::FILE* Out) : FOut(Out) {}
    void Begin(const std::string& Stage, size_t Total, unsigned) override {
        FStage = Stage;
        FTotal = Total;
        FShown = 0;
        std::fprintf(FOut, "%s: %zu to write\n", Stage.c_str(), Total);
        std::fflush(FOut);
    }
    void Step(size_t Done) override {
        if (Done == 0 || FTotal == 0) return;
        // Progress in twentieths: 100 steps give a line at every fifth, 8 steps a line at each.
        const size_t mark = Done * 20 / FTotal;
        if (mark == FShown && Done != FTotal) return;
        FShown = mark;
        std::fprintf(FOut, "%s: %zu/%zu\n", FStage.c_str(), Done, FTotal);
        std::fflush(FOut);
    }
    void End() override {}
    void Message(std::FILE* Stream, const std::string& Text) override {
        std::fflush(FOut);
        std::fprintf(Stream, "%s\n", Text.c_str());
        std::fflush(Stream);
    }

private:
    std::FILE* FOut;
    std::string FStage;
    size_t FTotal = 0, FShown = 0;
};

}  // namespace

// Out is borrowed: it is not closed here and must stay open while the returned object is used.
std::unique_ptr<TProgress> MakeProgress(std::FILE* Out, bool Terminal) {
    if (Terminal) return std::make_unique<TBarProgress>(Out);
    return std::make_unique<TLineProgress>(Out);
}

}  // namespace KvoHost
