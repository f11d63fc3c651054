/*
 * Parses the command line and runs the app; a parse error prints the usage to stderr and returns
 * 2.
 */
#include "app/App.hpp"
#include "app/CommandLine.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty())
    {
        std::cerr << "trampoline-park: " << parsed.error << "\n\n" << UsageText();
        return 2;
    }
    return RunApp(parsed.options, argv[0], std::cout, std::cerr);
}
