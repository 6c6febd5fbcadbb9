#include "engine/storage/Settings.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.db";
// Another process holding a write lock (a second instance, a backup tool) is waited for this long.
constexpr int kBusyTimeoutMs = 2000;

enum class OpenResult { Ok, Corrupt, Failed };

// One stored value as the database holds it.
struct Stored {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string text;
};

struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    fs::path file;
    std::string unavailable = "Settings::Open has not been called";
    bool warnedUnavailable = false;

    ~Store() { Shut(); }

    void Shut() {
        for (sqlite3_stmt** s : {&get, &set, &has, &del, &delAll}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
        file.clear();
    }
};

Store& TheStore() {
    return Runtime::Current().Part<Store>();
}

bool IsCorruptCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Runs a statement to completion; the first column of its first row goes to firstValue.
int Exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Checks the file's header before SQLite touches it, so that a foreign file and its companions are moved
// aside exactly as found. An empty or missing file is a new store.
bool HasDatabaseHeader(const fs::path& file, std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return true;  // missing, or not a file: SQLite reports what it is
    auto size = fs::file_size(file, ec);
    if (ec || size == 0) return true;
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
    char header[sizeof kMagic] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;  // unreadable for another reason: let SQLite name it
    in.read(header, sizeof header);
    if (in.gcount() != sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        why = "not a database: no SQLite header";
        return false;
    }
    return true;
}

OpenResult TryOpen(Store& s, const fs::path& file, std::string& why) {
    if (!HasDatabaseHeader(file, why)) return OpenResult::Corrupt;
    auto fail = [&](int rc, std::string what) {
        why = what + ": " + (s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc));
        OpenResult result = IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
        s.Shut();
        return result;
    };

    int rc = sqlite3_open_v2(file.c_str(), &s.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open the database");
    // SQLite quietly opens a file it may not write read-only; every save would then fail on its own line.
    // Such a store is not used at all, and not touched: the game plays on without saving.
    if (sqlite3_db_readonly(s.db, "main") == 1) {
        why = "it cannot be opened for writing";
        s.Shut();
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);
    // Until the file has passed its check, closing must not fold the log into it nor delete the log:
    // a damaged store is moved aside together with everything it had.
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // A file that is not a database only shows itself on the first read; a damaged one needs the check.
    // The full one: quick_check misses keys stored out of order, which hide a key from every lookup so
    // that its next Set is lost. The store is small; the check costs little.
    std::string check;
    rc = Exec(s.db, "PRAGMA integrity_check", &check);
    if (rc != SQLITE_OK) return fail(rc, "cannot read the database");
    if (check != "ok") {
        why = "integrity check failed: " + check;
        s.Shut();
        return OpenResult::Corrupt;
    }

    // The value column has no declared type, so each value keeps the type it was written with.
    rc = Exec(s.db,
              "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
              "WITHOUT ROWID");
    if (rc != SQLITE_OK) return fail(rc, "cannot create the settings table");

    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&s.get, "SELECT value FROM settings WHERE key = ?1"},
        {&s.set,
         "INSERT INTO settings (key, value) VALUES (?1, ?2) "
         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&s.has, "SELECT 1 FROM settings WHERE key = ?1"},
        {&s.del, "DELETE FROM settings WHERE key = ?1"},
        {&s.delAll, "DELETE FROM settings"},
    };
    for (auto& st : statements) {
        rc = sqlite3_prepare_v3(s.db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr);
        if (rc != SQLITE_OK) {
            // A database at our path whose settings table has another shape is not a settings store.
            why = std::string("not a settings store: ") + sqlite3_errmsg(s.db);
            s.Shut();
            return IsCorruptCode(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Corrupt
                                                                    : OpenResult::Failed;
        }
    }
    // Only a file that is a settings store is switched to the write-ahead log; anything else is moved
    // aside untouched.
    std::string mode;
    rc = Exec(s.db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return fail(rc, "cannot switch to write-ahead logging");
    if (mode != "wal") Log::Warning("Settings: " + Quoted(file.string()) + " runs in journal mode " + mode);
    // In WAL mode NORMAL keeps every committed transaction through a crash of the process; only a power
    // loss can roll back the last few, and it never corrupts the file.
    rc = Exec(s.db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return fail(rc, "cannot set the sync mode");

    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    s.file = file;
    return OpenResult::Ok;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

// Moves the damaged file and its companions out of the way, keeping them for inspection. Never
// overwrites an earlier moved-aside file.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& why) {
    std::string base = file.string() + ".corrupt-" + Timestamp();
    aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, aside.string() + suffix, ec);
        // A stale -shm left behind is rebuilt by SQLite; a stale -wal is not ours to keep using.
        if (ec && std::string_view(suffix) != "-shm") {
            why = "cannot move " + Quoted(companion.string()) + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Reports the store as unusable; once per Open/Close so a closed store does not flood the log.
void WarnUnavailable(Store& s) {
    if (s.warnedUnavailable) return;
    s.warnedUnavailable = true;
    Log::Error("Settings: the store is not available (" + s.unavailable + "); using defaults, not saving");
}

// Text is bound without copying: every statement is reset before the view can die.
// An empty view may carry a null pointer, which SQLite would bind as NULL rather than as "".
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    BindText(stmt, 1, key);
}

// Resets a statement after use so that it releases its read lock and the bound key.
struct ResetGuard {
    sqlite3_stmt* stmt;
    ~ResetGuard() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

std::optional<Stored> Lookup(std::string_view key) {
    Store& s = TheStore();
    if (!s.db) {
        WarnUnavailable(s);
        return std::nullopt;
    }
    ResetGuard guard{s.get};
    BindKey(s.get, key);
    int rc = sqlite3_step(s.get);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("Settings: cannot read " + Quoted(key) + " from " + Quoted(s.file.string()) + ": " +
                   sqlite3_errmsg(s.db));
        return std::nullopt;
    }
    Stored v;
    v.type = sqlite3_column_type(s.get, 0);
    switch (v.type) {
        case SQLITE_INTEGER:
            v.integer = sqlite3_column_int64(s.get, 0);
            break;
        case SQLITE_FLOAT:
            v.real = sqlite3_column_double(s.get, 0);
            break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(s.get, 0);
            v.text.assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s.get, 0));
            break;
        }
        default:
            break;
    }
    return v;
}

// Runs a write statement whose parameters are bound by bindValue; logs a failure with what.
template <typename Bind>
void Write(sqlite3_stmt* Store::*which, std::string_view key, Bind&& bindValue, const char* what) {
    Store& s = TheStore();
    if (!s.db) {
        WarnUnavailable(s);
        return;
    }
    sqlite3_stmt* stmt = s.*which;
    ResetGuard guard{stmt};
    if (which != &Store::delAll) BindKey(stmt, key);
    bindValue(stmt);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        std::string target = which == &Store::delAll ? std::string("all keys") : Quoted(key);
        Log::Error(std::string("Settings: cannot ") + what + " " + target + " in " + Quoted(s.file.string()) +
                   ": " + sqlite3_errmsg(s.db));
    }
}

void NoValue(sqlite3_stmt*) {}

}  // namespace

bool Settings::Open(const fs::path& dataDir) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Shut();
    s.warnedUnavailable = false;

    auto unavailable = [&](std::string reason) {
        s.unavailable = reason;
        // The caller learns of it now; later gets stay quiet until the next Open or Close.
        s.warnedUnavailable = true;
        Log::Error("Settings: " + reason + "; using defaults, not saving");
        return false;
    };

    if (dataDir.empty()) return unavailable("no data directory given");
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec)
        return unavailable("cannot create the data directory " + Quoted(dataDir.string()) + ": " +
                           ec.message());
    if (!fs::is_directory(dataDir, ec))
        return unavailable("the data directory " + Quoted(dataDir.string()) + " is not a directory");

    fs::path file = dataDir / kFileName;
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec))
        return unavailable(Quoted(file.string()) + " exists but is not a regular file");
    std::string why;
    OpenResult result = TryOpen(s, file, why);
    if (result == OpenResult::Corrupt) {
        fs::path aside;
        std::string moveWhy;
        if (!MoveAside(file, aside, moveWhy))
            return unavailable(Quoted(file.string()) + " is unreadable (" + why +
                               ") and cannot be moved aside (" + moveWhy + ")");
        Log::Error("Settings: " + Quoted(file.string()) + " is unreadable (" + why + "); moved it aside as " +
                   Quoted(aside.string()) + " and started a fresh store");
        result = TryOpen(s, file, why);
    }
    if (result != OpenResult::Ok)
        return unavailable("cannot open " + Quoted(file.string()) + " (" + why + ")");
    return true;
}

void Settings::Close() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Shut();
    s.unavailable = "the store was closed";
    s.warnedUnavailable = false;
}

bool Settings::IsOpen() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr;
}

fs::path Settings::FilePath() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.file;
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(TheStore().mutex);
    std::optional<Stored> v = Lookup(key);
    if (!v) return defaultValue;
    if (v->type == SQLITE_INTEGER) {
        if (v->integer > INT_MAX) return INT_MAX;
        if (v->integer < INT_MIN) return INT_MIN;
        return static_cast<int>(v->integer);
    }
    if (v->type == SQLITE_FLOAT) {
        if (std::isnan(v->real)) return defaultValue;
        if (v->real >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (v->real <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(v->real);
    }
    return defaultValue;
}

void Settings::SetInt(std::string_view key, int value) {
    std::lock_guard lock(TheStore().mutex);
    Write(
        &Store::set, key, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); }, "save");
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(TheStore().mutex);
    std::optional<Stored> v = Lookup(key);
    if (!v) return defaultValue;
    if (v->type == SQLITE_INTEGER) return static_cast<float>(v->integer);
    if (v->type == SQLITE_FLOAT) return static_cast<float>(v->real);
    return defaultValue;
}

void Settings::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(TheStore().mutex);
    // SQLite turns NaN into NULL, which would lose the key's type; refuse it instead.
    if (std::isnan(value)) {
        Log::Error("Settings: not saving " + Quoted(key) + ": the value is not a number");
        return;
    }
    Write(
        &Store::set, key, [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); }, "save");
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(TheStore().mutex);
    std::optional<Stored> v = Lookup(key);
    if (!v || v->type != SQLITE_TEXT) return std::string(defaultValue);
    return std::move(v->text);
}

void Settings::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(TheStore().mutex);
    Write(
        &Store::set, key, [value](sqlite3_stmt* st) { BindText(st, 2, value); }, "save");
}

std::vector<Settings::Entry> Settings::Entries() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    std::vector<Entry> out;
    if (!s.db) {
        WarnUnavailable(s);
        return out;
    }
    sqlite3_stmt* stmt = nullptr;
    // BINARY collation: byte order, the same on every machine.
    int rc = sqlite3_prepare_v2(s.db, "SELECT key, value FROM settings ORDER BY key COLLATE BINARY", -1,
                                &stmt, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        Entry e;
        const unsigned char* key = sqlite3_column_text(stmt, 0);
        e.key.assign(reinterpret_cast<const char*>(key), sqlite3_column_bytes(stmt, 0));
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER:
                e.value = std::to_string(sqlite3_column_int64(stmt, 1));
                break;
            case SQLITE_FLOAT: {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(stmt, 1));
                e.type = 'f';
                e.value = buf;
                break;
            }
            default: {
                const unsigned char* text = sqlite3_column_text(stmt, 1);
                e.type = 's';
                if (text) e.value.assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, 1));
                break;
            }
        }
        out.push_back(std::move(e));
    }
    if (rc == SQLITE_OK) rc = sqlite3_reset(stmt);  // the step's own result: done, or why it stopped
    if (rc != SQLITE_OK)
        Log::Error("Settings: cannot list the keys of " + Quoted(s.file.string()) + ": " +
                   sqlite3_errmsg(s.db));
    sqlite3_finalize(stmt);
    return out;
}

bool Settings::HasKey(std::string_view key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (!s.db) {
        WarnUnavailable(s);
        return false;
    }
    ResetGuard guard{s.has};
    BindKey(s.has, key);
    int rc = sqlite3_step(s.has);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        Log::Error("Settings: cannot look up " + Quoted(key) + " in " + Quoted(s.file.string()) + ": " +
                   sqlite3_errmsg(s.db));
    return false;
}

void Settings::DeleteKey(std::string_view key) {
    std::lock_guard lock(TheStore().mutex);
    Write(&Store::del, key, NoValue, "delete");
}

void Settings::DeleteAll() {
    std::lock_guard lock(TheStore().mutex);
    Write(&Store::delAll, {}, NoValue, "delete");
}

void Settings::LimitGrowthForTesting(int pages) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (!s.db) return;
    std::string count;
    Exec(s.db, "PRAGMA page_count", &count);
    // SQLite's own ceiling when lifted; it never goes below the pages already used.
    const long long limit = pages < 0 ? 4294967294LL : std::atoll(count.c_str()) + pages;
    Exec(s.db, ("PRAGMA max_page_count=" + std::to_string(limit)).c_str());
}

}  // namespace hm
