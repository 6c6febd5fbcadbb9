#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The persistent key-value settings store: named ints, floats and strings in <dataDir>/settings.db.
//
// Every read and write goes straight to the database (there is no cache), so another connection's
// committed writes are seen at once, and each Set is its own committed transaction: a process killed
// right after a Set returns keeps that value.
//
// A key holds one value of one type; the last Set decides it. Reading a key as another type:
//   - int read as float converts; float read as int truncates toward zero, clamped to the int range;
//   - a string read as int or float, or a number read as string, gives the default.
// A missing key gives the default.
//
// Failures never throw or crash. An unreadable file (not a database, or failing its integrity check)
// is moved aside as settings.db.corrupt-<timestamp> and a fresh store starts. When the store cannot be
// opened at all, or is used before Open, one error is logged and every get returns its default while
// sets are dropped.
//
// Thread-safe, though the game uses it from the main thread only.
class Settings {
public:
    // Opens (creating if needed) <dataDir>/settings.db, creating the directory too. Reopening closes the
    // current store first. Returns false if no working store could be opened.
    static bool Open(const std::filesystem::path& dataDir);
    static void Close();
    static bool IsOpen();
    // The database file of the open store; empty when closed.
    static std::filesystem::path FilePath();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    // NaN cannot be stored: it is refused with an error and the key keeps its value.
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);

    // Every key with its value as stored, sorted by the key's bytes. `type` is 'i' (value in decimal),
    // 'f' (value with every digit a double needs) or 's' (the text itself). Empty when the store is not
    // available.
    struct Entry {
        std::string key;
        char type = 'i';
        std::string value;
    };
    static std::vector<Entry> Entries();
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Test hook: lets the open store grow by at most `pages` more database pages, as a full disk would;
    // a negative count lifts the limit. A save that does not fit fails with one logged error, keeps
    // every earlier value and leaves the next save free to try again.
    static void LimitGrowthForTesting(int pages);
};

}  // namespace hm
