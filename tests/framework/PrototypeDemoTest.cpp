// The prototyping demo scene from the real assets, run headless: its timer fires the blocks in
// turn, each firing spaced by the longest delay of the one before.
#include "app/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace platform;

TEST(FrameworkPrototypeDemo, LogsItsBlocksInOrderAtTheirTimes)
{
    LogCapture log;
    EngineOptions options;
    options.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(options);
    RegisterGameTypes(engine);
    ASSERT_TRUE(engine.LoadSceneNow("PrototypeDemo"));

    // Every line logged, whatever its level (so no warning either), with the time of the frame that wrote it,
    // counted from the first frame.
    std::vector<std::string> lines;
    const float dt = 0.25f;
    double start = -1;
    size_t seen = 0;
    for (int i = 0; i < int(10 / dt); ++i)
    {
        engine.Frame(dt);
        if (start < 0)
            start = engine.Time().time;
        for (; seen < log.Entries().size(); ++seen)
        {
            std::ostringstream s;
            s << engine.Time().time - start << " " << log.Entries()[seen].text;
            lines.push_back(s.str());
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0 Started coroutine with id 0",
                         "1 PrototypeDemo: block 0 raises the red box",
                         "2 PrototypeDemo: block 0, a second later, sets it down",
                         "3 PrototypeDemo: block 1 hides the blue column",
                         "3 PrototypeDemo: subscriber block 1 grows the ball",
                         "5 PrototypeDemo: block 1, two seconds later, shows it",
                         "6 PrototypeDemo: block 2, the last",
                         "6 PrototypeDemo: subscriber block 2 shrinks the ball",
                     }));
}
