// Writes the fuzzers' dictionary to stdout: JSON's own tokens, every type, field and enum value the
// game registers, the keys and names of input scripts and preferences, the command line's options,
// and every key and string of the shipped data files. Made from the registry at each run, so it never falls
// behind it.
#include "FuzzHarness.hpp"

#include "app/App.hpp"
#include "app/CommandLine.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/DataValue.hpp"
#include "platform/input/InputEvent.hpp"
#include "platform/loop/Engine.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{
using namespace platform;

// libFuzzer's dictionary syntax: one "..." per line, with \\, \" and \xNN escapes.
std::string Entry(std::string_view token)
{
    // The token's own quotes are part of its text and are escaped inside the pair added here: the
    // key "seed": comes out as "\"seed\":".
    std::string out = "\"";
    // Unsigned, so a byte of 0x80 or more stays positive: 0xC3 prints as \xC3, where a signed char
    // would widen to FFFFFFC3.
    for (unsigned char c : token)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c < 0x20 || c >= 0x7f)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Walks a parsed value depth first and adds its strings and keys with their quotes on, as they
// stand in JSON text. The set drops repeats, so a string found in many files is one token.
void Collect(const DataValue& v, std::set<std::string>& tokens)
{
    // Colours are many and alike: "#ffffff" stands for them all.
    const bool colour = v.AsString().size() > 1 && v.AsString()[0] == '#' &&
                        v.AsString().find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    // The limit is 60 bytes, quotes not counted. A lone "#" is kept, since a colour needs at least
    // one hex digit after it.
    if (v.IsString() && v.AsString().size() <= 60 && !colour)
        tokens.insert("\"" + v.AsString() + "\"");
    for (const DataValue& item : v.Items())
        Collect(item, tokens);
    for (const auto& member : v.Members())
    {
        // The colon keeps a key apart from a string value of the same spelling. Keys have no
        // length limit.
        tokens.insert("\"" + member.first + "\":");
        Collect(member.second, tokens);
    }
}
} // namespace

int main()
{
    fuzz::Quiet();
    std::set<std::string> tokens = {"{",
                                    "}",
                                    "[",
                                    "]",
                                    ":",
                                    ",",
                                    "\"",
                                    "true",
                                    "false",
                                    "null",
                                    "-",
                                    "0",
                                    "1",
                                    "0.5",
                                    "1e-7",
                                    "[0, 0, 0]",
                                    "\"#",
                                    "/",
                                    "\"\"",
                                    "{}",
                                    "[]",
                                    "\"\\u",
                                    "\"#ffffff\"",
                                    "\"fuzz/1.json\"",
                                    "\"fuzz/2.json\""};

    Engine engine;
    RegisterGameTypes(engine);
    for (const TypeInfo* type : engine.Assets().Types().Types())
    {
        tokens.insert("\"" + type->name + "\"");
        for (const FieldBase* field : type->fields)
            tokens.insert("\"" + field->Name() + "\":");
        for (const auto& value : type->enumValues)
            tokens.insert("\"" + value.first + "\"");
    }

    // Listed by hand: these names do not come from the registry loop above, so a new one has to be
    // added here.
    for (const char* key : {"seed", "screen", "frames", "events", "time", "stick", "click", "key", "keyDown",
                            "keyUp", "pointerDown", "pointerMove", "pointerUp", "pointerCancel", "touch",
                            "buttonDown", "buttonUp", "Level", "CountCoin"})
        tokens.insert("\"" + std::string(key) + "\":");
    // Key 0 is left out, while the buttons below start from 0; both ranges stop before Count.
    for (int k = 1; k < int(Key::Count); ++k)
        tokens.insert("\"" + std::string(KeyName(Key(k))) + "\"");
    for (int b = 0; b < int(GamepadButton::Count); ++b)
        tokens.insert("\"" + std::string(GamepadButtonName(GamepadButton(b))) + "\"");

    // The command line's options, as its usage text lists them.
    const std::string usage = UsageText();
    for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2))
    {
        // An option runs over lower-case letters and dashes: "--screenshot FILE" gives
        // --screenshot. If it ends the text, end is npos and substr takes what remains.
        const size_t end = usage.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        tokens.insert(usage.substr(at, end - at));
    }

    namespace fs = std::filesystem;
    const fs::path root = fuzz::AssetsDir();
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        // Relative to the root and with forward slashes on any platform, as in "scenes/A.json". It
        // is added before the parse, so a file that does not parse still gives its path.
        tokens.insert("\"" + fs::relative(entry.path(), root).generic_string() + "\"");
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        DataValue data;
        std::string error;
        if (ParseJson(text.str(), data, error))
            Collect(data, tokens);
    }

    // Entry has turned a NUL into \x00 and a newline into \x0A, so c_str() cuts no token short and
    // each stays on one line.
    for (const std::string& t : tokens)
        std::printf("%s\n", Entry(t).c_str());
    return 0;
}
