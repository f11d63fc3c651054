// What the browser's page can ask the running game: a one-line JSON snapshot of its state
// (scene, frames, time, stored level and coins, trampolines bought, whether the player plays
// and where, and the CPU time of a frame and of its drawing), for the page's tests and anything
// else that watches the game from outside. Only the WebAssembly build exports it (tp_page_state); the desktop
// build keeps the attachment and never reads it.
#pragma once

#include <string>

class AppRun;

// Shows the run in progress for as long as it lives.
class PageStateAttachment
{
public:
    explicit PageStateAttachment(AppRun& run);
    ~PageStateAttachment();
    PageStateAttachment(const PageStateAttachment&) = delete;
    PageStateAttachment& operator=(const PageStateAttachment&) = delete;
};

// "{}" when no run is in progress.
std::string PageStateJson();
