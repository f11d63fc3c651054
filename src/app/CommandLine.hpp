// The executable's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AppOptions
{
    bool headless = false;
    std::optional<long> frames;    // run this many frames, then exit
    std::optional<double> seconds; // or this much simulated time
    int fps = 60;                  // the fixed frame time of a headless run is 1/fps
    bool fpsGiven = false;
    uint64_t seed = 1;
    bool seedGiven = false;
    std::string dataDir;   // empty: the user's data directory
    std::string assetsDir; // empty: found next to the executable or in the source tree
    std::string scene;     // start here instead of the boot scene
    bool reportJson = false;
    std::string inputScript; // replay this input script
    bool autoplay = false;   // the bot plays through the stick and the buttons
    std::string recordPath;  // write the run's input as a script here
    std::string audioOut;    // headless: write the mixed sound here as a WAV file
    std::string screenshot;  // render the frame at `screenshotAt` seconds of game time here, then exit
    double screenshotAt = 0;
    bool screenshotAtGiven = false;
    bool help = false;
};

struct ParseResult
{
    AppOptions options;
    std::string error; // empty when the command line is good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();
