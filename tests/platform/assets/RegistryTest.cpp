// The registry's listing and its registration errors, asset paths, the value tree, and files on
// disk.
#include "AssetsFixture.hpp"

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace assets_test
{
namespace
{
// Exercises the asset layer from its smallest parts up to a running engine. The early tests fill a
// local Registry and look at what it lists, what it reports and what it throws; the next ones feed
// paths, numbers and JSON text straight to the functions that decode them. Those functions hand
// their result back through an output argument and explain a refusal in an error text, so the
// tests check both. The last test puts real files in a temporary directory and loads scenes from
// it through an Engine.
struct Unregistered
{
    int x = 0;
};
enum class Loose
{
    A
};
// The first two members have types that are given to no registry as a field type, so binding them
// is what Verify must report. The string and the integer need no registration, which makes them
// usable for the error cases below.
struct Holder : Component
{
    Unregistered record;
    Loose loose = Loose::A;
    std::string text;
    int number = 0;
};

// Each expected line is searched for on its own, so neither the order of the listing nor extra
// lines matter. The newline at the end of each string makes a rule appended to that line fail the
// match.
TEST(AssetRegistry, DescribeListsEveryFieldWithItsTypeAndRules)
{
    Registry r;
    RegisterTestTypes(r);
    const std::string listing = r.Describe();
    for (const char* line :
         {"component Ranged\n", "  speed: number, range [0, 10]\n", "  area: Vec2, min 0\n",
          "  list: array of integer, non-empty\n", "  (1 check)\n", "record TrampolinePosition\n",
          "  transform: reference to Transform, required\n", "  places: array of TrampolinePosition\n",
          "  settings: asset TestSettings\n", "  typedCoin: template with Coin\n",
          "  voice: reference to assets_test::ISpeaker\n", "enum Mood: Calm, Angry, Happy\n",
          "  moveSpeed: number, min 0\n", "  Transform.SetLocalScale(Vec3)\n",
          "  Log.Info(string), no target\n", "  Clicker.Note(string)\n", "  GameObject.SetActive(bool)\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << listing;
    // An empty string is how Verify says that nothing is wrong.
    EXPECT_EQ(r.Verify(), "");
}

TEST(AssetRegistry, VerifyNamesFieldTypesThatWereNeverRegistered)
{
    Registry r;
    // Field takes a member of an unknown type without complaint; the gap shows only when Verify is
    // called.
    r.AddComponent<Holder>("Holder")
        .Field("record", &Holder::record)
        .Field("loose", &Holder::loose)
        .Field("text", &Holder::text);
    const std::string problems = r.Verify();
    // The type is spelled with its whole namespace, the anonymous one included, so moving or
    // renaming Unregistered changes this text.
    EXPECT_NE(problems.find(
                  "Holder.record: type assets_test::(anonymous namespace)::Unregistered is not registered"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("Holder.loose"), std::string::npos) << problems;
    EXPECT_EQ(problems.find("Holder.text"), std::string::npos) << problems;
}

// EXPECT_THROW looks at the exception type and not at its message. A statement with two mistakes
// would pass for either one, so each should contain just the mistake it is there for.
TEST(AssetRegistry, RegistrationMistakesThrow)
{
    Registry r;
    r.AddComponent<Holder>("Holder").Field("number", &Holder::number);
    EXPECT_THROW(r.AddRecord<Unregistered>("Holder"), std::logic_error);       // name taken
    EXPECT_THROW(r.AddBase<Holder>("Other"), std::logic_error);                // type taken
    EXPECT_THROW(r.AddRecord<Unregistered>("Transform"), std::logic_error);    // runtime name
    EXPECT_THROW(r.AddRecord<Unregistered>("U").Required(), std::logic_error); // no field yet
    // A second registry is needed because Holder is already taken in the first, both as a name and
    // as a type.
    Registry r2;
    auto b = r2.AddComponent<Holder>("Holder");
    EXPECT_THROW(b.Field("text", &Holder::text).Min(0), std::logic_error);            // not numeric
    EXPECT_THROW(b.Field("number", &Holder::number).NonEmpty(), std::logic_error);    // not sized
    // Depends on the statement before it: there Field had already added "number" when NonEmpty
    // threw, and the field stays registered.
    EXPECT_THROW(b.Field("number", &Holder::number), std::logic_error);               // twice
    // Uses a new field name so that the error for a repeated name cannot be what throws.
    EXPECT_THROW(b.Field("n2", &Holder::number).Range(2, 1), std::logic_error);       // inverted
    EXPECT_THROW(r2.AddComponent<Walker>("Walker").Base<Mover>(), std::logic_error);  // base not registered
    EXPECT_THROW(r2.AddOperation<Speaker>("Say", [](Speaker&) {}), std::logic_error); // type not registered
    // Nothing in this test added SetActive: a new registry already has it, as the listing in the
    // first test also shows.
    EXPECT_THROW(r2.AddOperation<GameObject>("SetActive", &GameObject::SetActive), std::logic_error); // twice
    // Must stay ahead of the AddAsset call below, which registers TestSettings; up to here the
    // type is unknown to this registry.
    EXPECT_THROW(r2.CreateAsset<TestSettings>(), std::logic_error);
    // Scene files use "enabled" to switch a component off, and "type" to name its type, so a field
    // under either key would be ambiguous.
    EXPECT_THROW(b.Field("enabled", &Holder::number), std::logic_error); // reserved in data
    EXPECT_THROW(r2.AddAsset<TestSettings>("T").Field("type", &TestSettings::title), std::logic_error);
}

TEST(AssetPaths, NormalizeKeepsPathsInsideTheRoot)
{
    // One row per path. A null out means the path must be refused, and why is then a part of the
    // expected message; accepted rows leave why empty.
    struct Case
    {
        const char* in;
        const char* out; // null: refused
        const char* why = "";
    };
    // A ".." is fine as long as it has a directory to cancel. In "a/b/../../c.json" the two steps
    // up cancel b and a, leaving "c.json"; in "settings/../../Game.json" the second step finds
    // nothing left and the path is refused. An empty path and one that reduces to nothing get
    // different messages.
    const Case cases[] = {
        {"settings/Game.json", "settings/Game.json"},
        {"./settings//Game.json", "settings/Game.json"},
        {"scenes/../settings/Game.json", "settings/Game.json"},
        {"a/b/../../c.json", "c.json"},
        {"../Game.json", nullptr, "leaves the assets root"},
        {"settings/../../Game.json", nullptr, "leaves the assets root"},
        {"/etc/passwd", nullptr, "not absolute"},
        {"C:/x.json", nullptr, "not absolute"},
        {"settings\\Game.json", nullptr, "use '/'"},
        {"", nullptr, "empty"},
        {"./", nullptr, "names no file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        std::string out, error;
        bool ok = NormalizeAssetPath(c.in, out, error);
        EXPECT_EQ(ok, c.out != nullptr);
        if (c.out)
            EXPECT_EQ(out, c.out);
        else
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// The top of a 64-bit field is where a double's rounding hides an overflow: 2^63 compares equal to
// double(LLONG_MAX) but converts to no long long.
TEST(AssetRegistry, IntegersBeyondTheirFieldAreRefused)
{
    // The limits are those of the field being filled, held as long long, while the value is a
    // double as JSON numbers are here.
    struct Case
    {
        double value;
        long long lo, hi;
        bool fits;
    } cases[] = {
        {9223372036854775808.0, LLONG_MIN, LLONG_MAX, false},
        {-9223372036854775808.0, LLONG_MIN, LLONG_MAX, true},
        {9223372036854774784.0, LLONG_MIN, LLONG_MAX, true}, // the largest double below 2^63
        {1e300, LLONG_MIN, LLONG_MAX, false},
        {-1e300, 0, LLONG_MAX, false},
        {2147483648.0, INT_MIN, INT_MAX, false},
        {-2147483648.0, INT_MIN, INT_MAX, true},
    };
    for (const Case& c : cases)
    {
        long long out = 0;
        DecodeError e;
        // Doubles just below 2^63 are 1024 apart, so the largest accepted one is 2^63 - 1024. The
        // lower end needs no such gap: -2^63 is exactly LLONG_MIN and fits. For an int field,
        // 2147483648 is one above INT_MAX and is refused, while -2147483648 is INT_MIN and fits.
        EXPECT_EQ(detail::DecodeInteger(DataValue(c.value), c.lo, c.hi, out, e), c.fits)
            << FormatNumber(c.value) << ": " << e.what;
        // Converting back must give the very same double, since each accepted value is a whole
        // number that a long long holds exactly.
        if (c.fits)
            EXPECT_EQ(double(out), c.value);
        else
            EXPECT_NE(e.what.find("does not fit this integer field"), std::string::npos) << e.what;
    }
}

TEST(AssetData, ObjectsKeepFileOrderAndDescribeTheirValues)
{
    DataValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(R"({"z": 1, "a": [true, null, "s"], "m": {"k": 2.5}})", v, error)) << error;
    // Has to be an ASSERT, because the lines below index into the members.
    ASSERT_EQ(v.Members().size(), 3u);
    // "z" comes before "a" as in the text; a container sorted by key would swap them.
    EXPECT_EQ(v.Members()[0].first, "z");
    EXPECT_EQ(v.Members()[1].first, "a");
    EXPECT_EQ(v.Find("m")->Find("k")->AsNumber(), 2.5);
    EXPECT_EQ(v.Find("missing"), nullptr);
    // Scalars are described by their JSON text, strings with their quotes, but an object only by
    // its kind.
    EXPECT_EQ(v.Find("a")->Items()[0].Describe(), "true");
    EXPECT_EQ(v.Find("a")->Items()[1].Describe(), "null");
    EXPECT_EQ(v.Find("a")->Items()[2].Describe(), "\"s\"");
    EXPECT_EQ(v.Find("z")->Describe(), "1");
    EXPECT_EQ(v.Find("m")->Describe(), "an object");
    // The value is complete before the extra word, yet the parse still fails: the whole text must
    // be one value.
    EXPECT_FALSE(ParseJson("{\"a\": 1} trailing", v, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    // The comma before the closing bracket is the error, and it stands after the newline, so lines
    // are counted from 1.
    EXPECT_FALSE(ParseJson("{\"a\": \n[1, 2,]}", v, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// A recursive tree of a 1,000,000-deep file would overflow the stack in its destructor (and
// under ASan, whose frames are larger, far sooner): the parse stops at the limit instead.
TEST(AssetData, NestingBeyondTheLimitIsRefusedWithWhereItHappened)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* where; // null: the text parses
    };
    // With closed false the brackets are never matched, so only a check made while descending can
    // report the depth before the end of the text.
    auto arrays = [](size_t depth, bool closed)
    { return std::string(depth, '[') + (closed ? std::string(depth, ']') : std::string()); };
    // Each level adds the six characters {"a": and a space, which the expected column below relies
    // on.
    auto objects = [](size_t depth)
    {
        std::string s;
        for (size_t i = 0; i < depth; ++i)
            s += "{\"a\": ";
        return s + "1" + std::string(depth, '}');
    };
    const Case cases[] = {
        {"a million open arrays", arrays(1000000, false), "line 1, column 257"},
        {"a million closed arrays", arrays(1000000, true), "line 1, column 257"},
        {"at the limit", arrays(MaxJsonDepth, true), nullptr},
        {"one past the limit", arrays(MaxJsonDepth + 1, true), "line 1, column 257"},
        {"objects", objects(MaxJsonDepth + 1), "line 1, column 1537"},
        {"brackets in strings and after newlines",
         "[\"[[[\\\"[[\",\n" + std::string(MaxJsonDepth, '[') + std::string(MaxJsonDepth + 1, ']'),
         "line 2, column 256"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataValue v;
        std::string error;
        const bool ok = ParseJson(c.text, v, error);
        EXPECT_EQ(ok, c.where == nullptr) << error;
        if (!c.where)
            continue;
        EXPECT_NE(error.find("nested deeper than 256 arrays and objects"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        // A refused text leaves no partial tree behind.
        EXPECT_TRUE(v.IsNull());
    }
}

// The check of every key against the ones before it took 12 s for 100,000 keys.
TEST(AssetData, DuplicateKeysAreFoundInLinearTime)
{
    // Every generated member ends in a comma, and one more member closes the object, so the result
    // has keys + 1 members. With duplicate set, the repeated key comes last, after all the others
    // have been stored.
    auto object = [](int keys, bool duplicate)
    {
        std::string s = "{";
        for (int i = 0; i < keys; ++i)
            s += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
        s += duplicate ? "\"k7\": 0}" : "\"last\": 0}";
        return s;
    };
    const std::string bad = object(200000, true), good = object(200000, false);
    DataValue v;
    std::string error;
    // The time covers both parses. At 200,000 keys, checking every pair would cost four times the
    // 12 s mentioned above for each parse, well over the bound.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ParseJson(bad, v, error));
    EXPECT_NE(error.find("duplicate key \"k7\""), std::string::npos) << error;
    ASSERT_TRUE(ParseJson(good, v, error)) << error;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(v.Members().size(), 200001u);
    EXPECT_EQ(v.Find("k199999")->AsNumber(), 199999);
    // About 0.1 s optimised; the bound leaves room for a sanitizer build on a loaded machine.
    EXPECT_LT(seconds, 10.0);

    // Small objects, below the size that builds an index, are checked too.
    EXPECT_FALSE(ParseJson(R"({"a": 1, "b": 2, "a": 3})", v, error));
    EXPECT_NE(error.find("duplicate key \"a\""), std::string::npos) << error;
}

TEST(AssetFiles, ScenesLoadFromTheAssetsDirectory)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("tp-assets-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "settings");
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // anything reads it. Its directory must already exist.
    auto write = [&](const char* path, const char* text) { std::ofstream(root / path) << text; };
    // Scenes are listed by path but loaded by the file's bare name. Listing files that do not
    // exist yet does not stop Main from loading.
    write("build.json", R"({"scenes": ["scenes/Main.json", "scenes/Broken.json", "scenes/Folder.json",
        "scenes/Fifo.json", "scenes/Huge.json"]})");
    write("scenes/Main.json", R"({"objects": [{"name": "E", "components": [
        {"type": "Everything", "settings": "settings/Game.json"}]}]})");
    write("settings/Game.json", R"({"type": "TestSettings", "count": 8})");
    {
        LogCapture capture;
        EngineOptions options;
        options.assetsDir = root.string();
        Engine engine(options);
        // Must come before the first load, which looks up "Everything" and "TestSettings" by name.
        RegisterTestTypes(engine.Assets().Types());
        ASSERT_TRUE(engine.LoadSceneNow("Main"));
        GameObject* e = engine.GetScene().Find("E");
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetComponent<Everything>()->settings->count, 8);
        EXPECT_FALSE(engine.LoadSceneNow("Broken"));
        EXPECT_TRUE(capture.Contains("scenes/Broken.json: cannot read the file: No such file or directory"));
        // Files that are not regular files, or larger than any data file, are not read at all.
        fs::create_directory(root / "scenes/Folder.json");
        // An ordinary open of a FIFO for reading waits for a writer. None ever comes here, so the
        // kind of file has to be found out before such an open.
        ASSERT_EQ(::mkfifo((root / "scenes/Fifo.json").c_str(), 0600), 0);
        std::ofstream(root / "scenes/Huge.json").close();
        // resize_file needs an existing file, hence the empty one made just above. One byte over
        // the limit is the smallest size that is refused.
        fs::resize_file(root / "scenes/Huge.json", AssetDatabase::MaxFileBytes + 1);
        const std::pair<const char*, const char*> unreadable[] = {
            {"Folder", "scenes/Folder.json: cannot read the file: it is a directory, not a regular file"},
            {"Fifo", "scenes/Fifo.json: cannot read the file: it is a FIFO, not a regular file"},
            {"Huge", "scenes/Huge.json: cannot read the file: it is larger than 64 MiB"},
        };
        for (const auto& [scene, message] : unreadable)
        {
            EXPECT_FALSE(engine.LoadSceneNow(scene)) << scene;
            EXPECT_TRUE(capture.Contains(message)) << capture.Entries().back().text;
        }
    }
    // Runs after the inner block, so the engine is already gone when its files are deleted.
    fs::remove_all(root);
}
} // namespace
} // namespace assets_test
