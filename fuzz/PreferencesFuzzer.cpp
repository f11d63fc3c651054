// The preferences file: the input is preferences.json. Whatever the store keeps of it must survive
// a change, a write and a read by a second store unchanged, and the write must leave no temp file.
#include "FuzzHarness.hpp"

#include "platform/store/PreferencesStore.hpp"

#include <map>
#include <memory>
#include <string>

namespace
{
using namespace platform;

const std::string Dir = "/fuzz";
const std::string File = Dir + "/" + PreferencesStore::FileName;

// The store's file steps on a map of path to contents.
class MemoryFiles final : public PreferencesFiles
{
public:
    explicit MemoryFiles(std::map<std::string, std::string>& disk) : disk_(disk) {}

    ReadResult Read(const std::string& path, std::string& contents, std::string&) override
    {
        auto it = disk_.find(path);
        if (it == disk_.end())
            return ReadResult::Missing;
        contents = it->second;
        return ReadResult::Ok;
    }
    bool Exists(const std::string& path) override { return disk_.count(path) != 0; }
    bool Remove(const std::string& path, std::string&) override
    {
        disk_.erase(path);
        return true;
    }
    bool MakeDirectories(const std::string&, std::string&) override { return true; }
    bool Open(const std::string& path, std::string&) override
    {
        open_ = path;
        disk_[path].clear();
        return true;
    }
    bool Write(std::string_view data, std::string&) override
    {
        disk_[open_].append(data);
        return true;
    }
    bool Sync(std::string&) override { return true; }
    bool Close(std::string&) override
    {
        open_.clear();
        return true;
    }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override
    {
        auto it = disk_.find(from);
        if (it == disk_.end())
        {
            error = "no such file";
            return false;
        }
        disk_[to] = std::move(it->second);
        disk_.erase(from);
        return true;
    }
    void SyncDirectory(const std::string&) override {}

private:
    std::map<std::string, std::string>& disk_;
    std::string open_;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::BeginInput();
    std::map<std::string, std::string> disk;
    disk[File].assign(reinterpret_cast<const char*>(data), size);
    PreferencesStore store(Dir, std::make_unique<MemoryFiles>(disk));
    std::map<std::string, int> expected = store.Values();

    // A change makes the store write what it kept.
    const int level = store.GetInt("Level", 0);
    store.SetInt("Level", level == 7 ? 8 : 7);
    expected["Level"] = store.GetInt("Level", 0);
    if (!store.Save())
        fuzz::Fail("the store could not write to memory");
    if (disk.count(File + ".tmp"))
        fuzz::Fail("a write left its temp file behind");

    PreferencesStore again(Dir, std::make_unique<MemoryFiles>(disk));
    if (again.Values() != expected)
        fuzz::Fail("the values changed through a write and a read; the file written:\n" + disk[File]);
    return 0;
}
