#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The persistent key-value settings store: named ints, floats and strings in <dataDir>/settings.db.
//
// While the file takes writes, every read and write goes straight to it (there is no cache), so another
// connection's committed writes are seen at once, and each Set is its own committed transaction: a
// process killed right after a Set returns keeps that value. Writes never wait for a lock.
//
// A key holds one value of one type; the last Set decides it. Reading a key as another type:
//   - int read as float converts; float read as int truncates toward zero, clamped to the int range;
//   - a string read as int or float, or a number read as string, gives the default.
// A missing key gives the default.
//
// Failures never throw or crash. An unreadable file (not a database, failing its integrity check, or a
// settings table of another shape) is moved aside as settings.db.corrupt-<timestamp> and a fresh store
// starts; so is a database of another program (other tables, none of ours), which is said as such.
//
// A store that can be read but takes no writes (a read-only file or folder, a full disk, another
// program holding its write lock, another running copy of the game using the data folder) is read as
// it is: the session plays on from its progress, and from the moment writes fail what the session sets
// is kept in a private in-memory copy, from which every get and set is then served. One warning says the
// store is not saving. Each later set (and Close) tries to write the session's changes back, never
// waiting for a lock; once that works the file is the store again. Only a data folder in use by another
// copy of the game (which holds <dataDir>/settings.lock while its store is open) is never written back:
// that copy owns it.
//
// Used before Open, or after Close, one error is logged, every get returns its default and sets are
// dropped.
//
// Thread-safe, though the game uses it from the main thread only.
class Settings {
public:
    // Opens (creating if needed) <dataDir>/settings.db, creating the directory too, and locks the folder
    // against other copies of the game. Reopening closes the current store first. Returns false if no
    // saved progress could be read (the session then starts from defaults, kept in memory).
    static bool Open(const std::filesystem::path& dataDir);
    static void Close();
    // Saved progress could be read: the store is in use, saving or not.
    static bool IsOpen();
    // The file takes this session's sets; false while they are kept in memory only.
    static bool IsSaving();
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

    // Called after every write that reached the file (a set or delete, or the session's changes written
    // back), before the call that made it returns; never for one kept in memory only. Where the file
    // itself lives in memory until copied out (a browser's storage), this is when to copy it: nothing
    // shown as saved is lost with the page. Runs under the store's lock, so it must not use the store.
    static void OnSaved(std::function<void()> listener);

    // Test hook: lets the open store's file grow by at most `pages` more database pages, as a full disk
    // would; a negative count lifts the limit.
    static void LimitGrowthForTesting(int pages);
};

}  // namespace hm
