/*
 * Gives the registry its description of the types the asset tests use: their names, their members
 * and the limits on them. Each record, asset and component is one chain of calls, in which a limit
 * such as Min or Required comes right after the Field it belongs to, so moving a line can move a
 * limit to another member. Two static pointers to string lists also get their definitions here.
 */
#include "AssetsFixture.hpp"

namespace assets_test
{
// Both pointers own nothing and start as null, so there is no list to write to until one is
// assigned.
std::vector<std::string>* Recorder::log = nullptr;
std::vector<std::string>* Clicker::notes = nullptr;

void RegisterTestTypes(Registry& r)
{
    // The names are written out by hand, so a value added to the enum has no name here until it is
    // added too.
    r.AddEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Happy", Mood::Happy}});
    r.AddRecord<TrampolinePosition>("TrampolinePosition")
        .Field("transform", &TrampolinePosition::transform)
        .Required()
        .Field("isBusy", &TrampolinePosition::isBusy);
    r.AddAsset<TestSettings>("TestSettings")
        .Field("count", &TestSettings::count)
        .Min(0)
        .Field("speed", &TestSettings::speed)
        .Field("title", &TestSettings::title);
    r.AddAsset<OtherSettings>("OtherSettings").Field("on", &OtherSettings::on);
    r.AddAsset<ActionSettings>("ActionSettings")
        .Field("actions", &ActionSettings::actions)
        .Field("spawn", &ActionSettings::spawn)
        .Field("nested", &ActionSettings::nested)
        .Field("next", &ActionSettings::next);
    r.AddComponent<Speaker>("Speaker").Field("word", &Speaker::word);
    r.AddComponent<Coin>("Coin")
        .Field("value", &Coin::value)
        .Field("mesh", &Coin::mesh)
        .Field("speaker", &Coin::speaker);
    // Renaming a member breaks its pointer at compile time, but the quoted name beside it stays as
    // it was and has to be changed by hand.
    r.AddComponent<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("precise", &Everything::precise)
        .Field("small", &Everything::small)
        .Field("label", &Everything::label)
        .Field("size", &Everything::size)
        .Field("offset", &Everything::offset)
        .Field("turn", &Everything::turn)
        .Field("tint", &Everything::tint)
        .Field("hexTint", &Everything::hexTint)
        .Field("mood", &Everything::mood)
        .Field("numbers", &Everything::numbers)
        .Field("points", &Everything::points)
        .Field("moods", &Everything::moods)
        .Field("target", &Everything::target)
        .Field("anchor", &Everything::anchor)
        .Field("speaker", &Everything::speaker)
        .Field("voice", &Everything::voice)
        .Field("child", &Everything::child)
        .Field("exits", &Everything::exits)
        .Field("places", &Everything::places)
        .Field("settings", &Everything::settings)
        .Field("coinTemplate", &Everything::coinTemplate)
        .Field("typedCoin", &Everything::typedCoin)
        .Field("onUse", &Everything::onUse)
        .Field("raw", &Everything::raw);
    // The check compares two members, which a limit on one field cannot do. The comparison is
    // strict: low 5 with high 4 gives the message, low 5 with high 5 does not.
    r.AddComponent<Ranged>("Ranged")
        .Field("speed", &Ranged::speed)
        .Range(0, 10)
        .Field("area", &Ranged::area)
        .Min(0)
        .Field("list", &Ranged::list)
        .NonEmpty()
        .Field("low", &Ranged::low)
        .Field("high", &Ranged::high)
        .Check([](const Ranged& x) { return x.high < x.low ? "high is below low" : ""; });
    r.AddComponent<Needy>("Needy")
        .Field("speaker", &Needy::speaker)
        .Required()
        .Field("spots", &Needy::spots)
        .Required();
    r.AddBase<Mover>("Mover").Field("moveSpeed", &Mover::moveSpeed).Min(0).Field("goal", &Mover::goal);
    // Only legs is listed for Walker itself; moveSpeed, with its minimum, and goal are described
    // once, on Mover.
    r.AddComponent<Walker>("Walker").Base<Mover>().Field("legs", &Walker::legs);
    r.AddComponent<Recorder>("Recorder").Field("tag", &Recorder::tag);
    r.AddComponent<Clicker>("Clicker").Field("onClick", &Clicker::onClick).Operation("Note", &Clicker::Note);
}
} // namespace assets_test
