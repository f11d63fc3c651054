#include "app/App.hpp"

#include "app/AppRun.hpp"
#include "app/FrameTiming.hpp"
#include "app/PageState.hpp"

#include <memory>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace
{
// A run that has opened, with the timing of its frames and the page's view of it.
class LiveRun
{
public:
    LiveRun(const AppOptions& options, std::ostream& out, std::ostream& err)
        : run_(options), out_(out), err_(err)
    {
    }

    std::optional<int> Open(const char* argv0)
    {
        if (std::optional<int> failed = run_.Open(argv0, err_))
            return failed;
        pageState_.emplace(run_);
        timing_ = MakeFrameTiming(run_);
        return std::nullopt;
    }

    // One turn of the main loop; false once the run is done.
    bool Step()
    {
        if (run_.Done(*timing_))
            return false;
        if (std::optional<float> dt = timing_->Next(run_))
            run_.Frame(*dt, *timing_);
        return true;
    }

    int Finish()
    {
        // Gone before the run finishes: a real-time timing lets go of the engine's input.
        timing_.reset();
        pageState_.reset();
        return run_.Finish(out_, err_);
    }

    bool HasWindow() { return run_.Backend() != nullptr; }

private:
    AppRun run_;
    std::ostream& out_;
    std::ostream& err_;
    std::optional<PageStateAttachment> pageState_;
    std::unique_ptr<FrameTiming> timing_;
};

#ifdef __EMSCRIPTEN__
// The browser calls this once per animation frame; the page shows what it drew when it returns.
void BrowserFrame(void* arg)
{
    auto* live = static_cast<LiveRun*>(arg);
    if (live->Step())
        return;
    emscripten_cancel_main_loop();
    live->Finish();
    delete live;
}
#endif
} // namespace

int RunApp(const AppOptions& o, const char* argv0, std::ostream& out, std::ostream& err)
{
    if (o.help)
    {
        out << UsageText();
        return 0;
    }
    auto live = std::make_unique<LiveRun>(o, out, err);
    if (std::optional<int> failed = live->Open(argv0))
        return *failed;
#ifdef __EMSCRIPTEN__
    // A page cannot block in a loop: the browser drives the frames, and main returns at once
    // while the run lives on (headless runs under node keep the plain loop).
    if (live->HasWindow())
    {
        emscripten_set_main_loop_arg(&BrowserFrame, live.release(), 0, false);
        return 0;
    }
#endif
    while (live->Step())
    {
    }
    return live->Finish();
}
