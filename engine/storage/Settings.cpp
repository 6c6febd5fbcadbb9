#include "engine/storage/Settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.db";
// Held (flock) for as long as a copy of the game uses the folder; kept, never deleted, so that a copy
// starting while another quits cannot lock a file the other has already unlinked.
constexpr const char* kLockName = "settings.lock";
// Reads in write-ahead mode never wait for a writer; this covers another connection's brief recovery
// of the log. Writes never wait at all: a store busy elsewhere keeps the session's values in memory.
constexpr int kReadBusyTimeoutMs = 100;

// The value column has no declared type, so each value keeps the type it was written with.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

enum class OpenResult { Ok, Unreadable, Foreign, Failed };

// One stored value as the database holds it.
struct Stored {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string text;
};

// One database with the statements the store runs on it.
struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;

    ~Connection() { Close(); }

    void Close() {
        for (sqlite3_stmt** st : {&get, &set, &has, &del, &delAll}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // Returns the failing code, or SQLITE_OK.
    int Prepare() {
        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&get, "SELECT value FROM settings WHERE key = ?1"},
            {&set,
             "INSERT INTO settings (key, value) VALUES (?1, ?2) "
             "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
            {&has, "SELECT 1 FROM settings WHERE key = ?1"},
            {&del, "DELETE FROM settings WHERE key = ?1"},
            {&delAll, "DELETE FROM settings"},
        };
        for (auto& st : statements) {
            int rc = sqlite3_prepare_v3(db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }
};

enum class Mode {
    Closed,   // before Open, after Close: defaults, sets dropped
    Direct,   // the file is the store
    Holding,  // the file takes no writes: the session's store is `memory`
};

struct Store {
    std::mutex mutex;
    Mode mode = Mode::Closed;
    Connection file;    // settings.db; in Holding mode open only while it is worth retrying through it
    Connection memory;  // Holding mode: the progress read from the file plus this session's changes
    fs::path dir;
    fs::path path;        // settings.db in dir
    bool opened = false;  // saved progress was read
    int lockFd = -1;
    bool mayWriteBack = true;  // false when another copy of the game owns the folder
    // Holding mode: the keys set or deleted since writes failed, and whether everything was deleted.
    std::set<std::string, std::less<>> unsaved;
    bool unsavedDeleteAll = false;
    std::string unavailable = "Settings::Open has not been called";
    bool warnedUnavailable = false;
    std::function<void()> saved;  // Settings::OnSaved; kept across Open and Close

    ~Store() { Shut(); }

    void Shut() {
        file.Close();
        memory.Close();
        if (lockFd >= 0) ::close(lockFd);
        lockFd = -1;
        mode = Mode::Closed;
        opened = false;
        mayWriteBack = true;
        unsaved.clear();
        unsavedDeleteAll = false;
        dir.clear();
        path.clear();
    }

    // The connection gets and sets use; null when closed (or when not even memory could be had).
    Connection* Active() {
        Connection* c = mode == Mode::Direct ? &file : mode == Mode::Holding ? &memory : nullptr;
        return c && c->db ? c : nullptr;
    }
};

Store& TheStore() {
    return Runtime::Current().Part<Store>();
}

bool IsCorruptCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A failure of the file to take writes now (no room, no permission, a lock held elsewhere), as opposed
// to a value the store refuses: the session's values are then kept until the file takes them.
bool IsStorageFailure(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

constexpr const char* kDiskFull = "the disk is full";

// SQLite's message for a failure, saying so plainly when the disk is full: a full disk often shows only
// as an I/O error on the log's index.
std::string Describe(sqlite3* db, int rc) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    const int err =
        db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) ? sqlite3_system_errno(db) : 0;
    if (primary == SQLITE_FULL || err == ENOSPC || err == EDQUOT) return kDiskFull + (" (" + message + ")");
    return message;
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

// Every row of a query, its columns joined by a space.
int Rows(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            if (i > 0) row += ' ';
            row += text ? reinterpret_cast<const char*>(text) : "";
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + Quoted(item);
    return out;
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

// Whether a readable database holds a settings store (or nothing yet). The table is the one this store
// has always made; a table of that name with other columns (a key that must be a number, say) would fail
// every save, and a database with other tables and not ours belongs to another program.
OpenResult CheckShape(sqlite3* db, std::string& why) {
    std::vector<std::string> columns;
    int rc =
        Rows(db, "SELECT name, upper(type), pk FROM pragma_table_info('settings') ORDER BY cid", columns);
    if (rc != SQLITE_OK) {
        why = "cannot read the database: " + Describe(db, rc);
        return IsCorruptCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    if (!columns.empty()) {
        // The value column has no declared type, so each value keeps the type it was written with.
        const std::vector<std::string> ours = {"key TEXT 1", "value  0"};
        if (columns == ours) return OpenResult::Ok;
        why = "not a settings store: its settings table has the columns " + Joined(columns);
        return OpenResult::Unreadable;
    }
    std::vector<std::string> others;
    rc = Rows(db,
              "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
              "ESCAPE '\\' ORDER BY name",
              others);
    if (rc != SQLITE_OK) {
        why = "cannot read the database: " + Describe(db, rc);
        return IsCorruptCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    if (others.empty()) return OpenResult::Ok;
    why = "it holds other tables (" + Joined(others) + ") and no settings";
    return OpenResult::Foreign;
}

// Opens the file for reading and writing and checks it. Nothing is changed in a file that is not a
// settings store, so that it is moved aside as found.
OpenResult TryOpen(Connection& c, const fs::path& file, std::string& why) {
    if (!HasDatabaseHeader(file, why)) return OpenResult::Unreadable;
    auto fail = [&](int rc, std::string what) {
        // A full disk stops whatever step needed room (often the log's index, on the first read): that the
        // disk is full is the whole story.
        const std::string described = Describe(c.db, rc);
        why = described.rfind(kDiskFull, 0) == 0 ? described : what + ": " + described;
        OpenResult result = IsCorruptCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
        c.Close();
        return result;
    };

    int rc = sqlite3_open_v2(file.c_str(), &c.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open the database");
    // SQLite quietly opens a file it may not write read-only; the store reads it another way, untouched.
    if (sqlite3_db_readonly(c.db, "main") == 1) {
        why = "it cannot be opened for writing";
        c.Close();
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, kReadBusyTimeoutMs);
    // Until the file has passed its check, closing must not fold the log into it nor delete the log:
    // a damaged store is moved aside together with everything it had.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // A file that is not a database only shows itself on the first read; a damaged one needs the check.
    // The full one: quick_check misses keys stored out of order, which hide a key from every lookup so
    // that its next Set is lost. The store is small; the check costs little.
    std::string check;
    rc = Exec(c.db, "PRAGMA integrity_check", &check);
    if (rc != SQLITE_OK) return fail(rc, "cannot read the database");
    if (check != "ok") {
        why = "integrity check failed: " + check;
        c.Close();
        return OpenResult::Unreadable;
    }
    if (OpenResult shape = CheckShape(c.db, why); shape != OpenResult::Ok) {
        c.Close();
        return shape;
    }

    rc = Exec(c.db, kCreateTable);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the settings table");
    rc = c.Prepare();
    if (rc != SQLITE_OK) {
        why = std::string("not a settings store: ") + sqlite3_errmsg(c.db);
        c.Close();
        return IsCorruptCode(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Unreadable : OpenResult::Failed;
    }
    // Only a file that is a settings store is switched to the write-ahead log; anything else is moved
    // aside untouched.
    std::string mode;
    rc = Exec(c.db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return fail(rc, "cannot switch to write-ahead logging");
    if (mode != "wal") Log::Warning("Settings: " + Quoted(file.string()) + " runs in journal mode " + mode);
    // In WAL mode NORMAL keeps every committed transaction through a crash of the process; only a power
    // loss can roll back the last few, and it never corrupts the file.
    rc = Exec(c.db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return fail(rc, "cannot set the sync mode");

    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

// A path as a file: URI, every byte that could mean something in one escaped.
std::string FileUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char ch : file.string()) {
        if (std::isalnum(ch) || std::strchr("/-._~", ch)) {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += kHex[ch >> 4];
            uri += kHex[ch & 0xf];
        }
    }
    return uri;
}

// Opens a store that takes no writes for reading only, without making anything beside it. With no log
// beside the file, the file is all there is and is read as an unchanging one (which needs neither a
// lock nor the log's index, which a read-only folder or a full disk cannot hold); with a log, SQLite
// reads both as they are.
sqlite3* OpenForReading(const fs::path& file) {
    std::error_code ec;
    const fs::path wal = file.string() + "-wal";
    const bool hasLog = fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0;
    for (const char* how : {hasLog ? "?mode=ro" : "?immutable=1", "?immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2((FileUri(file) + how).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, kReadBusyTimeoutMs);
            std::string check;
            rc = Exec(db, "PRAGMA quick_check", &check);
            if (rc == SQLITE_OK && check == "ok") return db;
        }
        sqlite3_close(db);
    }
    return nullptr;
}

// Starts Holding mode: `memory` becomes a copy of what `source` holds (when it can be read and is a
// settings store) or an empty store. Returns whether saved progress was copied.
bool StartHolding(Store& s, sqlite3* source) {
    s.memory.Close();
    s.unsaved.clear();
    s.unsavedDeleteAll = false;
    s.mode = Mode::Holding;
    auto fresh = [&] {
        s.memory.Close();
        if (sqlite3_open_v2(":memory:", &s.memory.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK)
            return true;
        s.memory.Close();
        return false;
    };
    if (!fresh()) return false;
    bool copied = false;
    if (source) {
        sqlite3_backup* backup = sqlite3_backup_init(s.memory.db, "main", source, "main");
        const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
        sqlite3_backup_finish(backup);
        std::string why;
        copied = rc == SQLITE_DONE && CheckShape(s.memory.db, why) == OpenResult::Ok;
        if (!copied && !fresh()) return false;
    }
    sqlite3_extended_result_codes(s.memory.db, 1);
    if (Exec(s.memory.db, kCreateTable) != SQLITE_OK || s.memory.Prepare() != SQLITE_OK) {
        s.memory.Close();
        return false;
    }
    return copied;
}

// Tries to take the folder's lock. InUse: another copy of the game holds it.
enum class LockResult { Held, InUse, Unavailable };

LockResult TakeLock(Store& s, const fs::path& dir) {
    if (s.lockFd >= 0) return LockResult::Held;
    const fs::path lockFile = dir / kLockName;
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file this user may not write (a folder it cannot write either) still locks.
    if (fd < 0) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LockResult::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? LockResult::InUse : LockResult::Unavailable;
    }
    s.lockFd = fd;
    return LockResult::Held;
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
    Connection* c = s.Active();
    if (!c) {
        WarnUnavailable(s);
        return std::nullopt;
    }
    ResetGuard guard{c->get};
    BindKey(c->get, key);
    int rc = sqlite3_step(c->get);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("Settings: cannot read " + Quoted(key) + " from " + Quoted(s.path.string()) + ": " +
                   Describe(c->db, rc));
        return std::nullopt;
    }
    Stored v;
    v.type = sqlite3_column_type(c->get, 0);
    switch (v.type) {
        case SQLITE_INTEGER:
            v.integer = sqlite3_column_int64(c->get, 0);
            break;
        case SQLITE_FLOAT:
            v.real = sqlite3_column_double(c->get, 0);
            break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(c->get, 0);
            v.text.assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(c->get, 0));
            break;
        }
        default:
            break;
    }
    return v;
}

enum class Change { Set, Delete, DeleteAll };

sqlite3_stmt* StatementFor(Connection& c, Change change) {
    switch (change) {
        case Change::Set:
            return c.set;
        case Change::Delete:
            return c.del;
        case Change::DeleteAll:
            return c.delAll;
    }
    return nullptr;
}

// Runs one change on a connection; bindValue binds the value of a Set.
template <typename Bind>
int Apply(Connection& c, Change change, std::string_view key, Bind&& bindValue) {
    sqlite3_stmt* stmt = StatementFor(c, change);
    if (!stmt) return SQLITE_MISUSE;  // not even memory could be had
    ResetGuard guard{stmt};
    if (change != Change::DeleteAll) BindKey(stmt, key);
    if (change == Change::Set) bindValue(stmt);
    int rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Writes the session's changes kept in memory to the file, in one transaction, without waiting for a
// lock. Only the keys the session changed are written: what another program saved meanwhile under other
// keys stays. Returns whether the file is the store again.
bool WriteBack(Store& s) {
    if (s.mode != Mode::Holding || !s.mayWriteBack || !s.memory.db) return false;
    if (!s.file.db) {
        std::error_code ec;
        fs::create_directories(s.dir, ec);
        if (TakeLock(s, s.dir) == LockResult::InUse) return false;
        std::string why;
        if (!fs::is_directory(s.dir, ec) || TryOpen(s.file, s.path, why) != OpenResult::Ok) return false;
    }
    sqlite3* db = s.file.db;
    sqlite3_busy_timeout(db, 0);
    int rc = Exec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && s.unsavedDeleteAll)
        rc = Apply(s.file, Change::DeleteAll, {}, [](sqlite3_stmt*) {});
    for (auto it = s.unsaved.begin(); rc == SQLITE_OK && it != s.unsaved.end(); ++it) {
        ResetGuard guard{s.memory.get};
        BindKey(s.memory.get, *it);
        int found = sqlite3_step(s.memory.get);
        if (found == SQLITE_ROW) {
            rc = Apply(s.file, Change::Set, *it, [&](sqlite3_stmt* st) {
                sqlite3_bind_value(st, 2, sqlite3_column_value(s.memory.get, 0));
            });
        } else if (found == SQLITE_DONE) {
            rc = Apply(s.file, Change::Delete, *it, [](sqlite3_stmt*) {});
        } else {
            rc = found;
        }
    }
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    sqlite3_busy_timeout(db, kReadBusyTimeoutMs);
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        // A lock or a full disk may clear on the same connection; anything else is retried afresh.
        const int primary = rc & 0xff;
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_FULL) s.file.Close();
        return false;
    }
    s.memory.Close();
    s.unsaved.clear();
    s.unsavedDeleteAll = false;
    s.mode = Mode::Direct;
    s.opened = true;
    Log::Info("Settings: saving to " + Quoted(s.path.string()) + " again");
    if (s.saved) s.saved();
    return true;
}

// Runs a set or delete, logging a failure with what. A file that takes no writes now hands the session
// over to the memory copy, with one warning.
template <typename Bind>
void Write(Change change, std::string_view key, Bind&& bindValue, const char* what) {
    Store& s = TheStore();
    if (!s.Active()) {
        WarnUnavailable(s);
        return;
    }
    auto failed = [&](Connection& c, int rc) {
        std::string target = change == Change::DeleteAll ? std::string("all keys") : Quoted(key);
        Log::Error(std::string("Settings: cannot ") + what + " " + target + " in " + Quoted(s.path.string()) +
                   ": " + Describe(c.db, rc));
    };
    if (s.mode == Mode::Direct) {
        sqlite3_busy_timeout(s.file.db, 0);
        int rc = Apply(s.file, change, key, bindValue);
        sqlite3_busy_timeout(s.file.db, kReadBusyTimeoutMs);
        if (rc == SQLITE_OK) {
            if (s.saved) s.saved();
            return;
        }
        if (!IsStorageFailure(rc)) return failed(s.file, rc);
        const std::string reason = Describe(s.file.db, rc);
        StartHolding(s, s.file.db);
        Log::Warning("Settings: cannot save to " + Quoted(s.path.string()) + " (" + reason +
                     "); playing on, keeping this session's progress in memory and not saving until it "
                     "can be written");
    }
    int rc = Apply(s.memory, change, key, bindValue);
    if (rc != SQLITE_OK) return failed(s.memory, rc);
    if (change == Change::DeleteAll) {
        s.unsaved.clear();
        s.unsavedDeleteAll = true;
    } else {
        s.unsaved.emplace(key);
    }
    WriteBack(s);
}

void NoValue(sqlite3_stmt*) {}

}  // namespace

bool Settings::Open(const fs::path& dataDir) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Shut();
    s.warnedUnavailable = false;

    // Nothing could be read: the session starts on defaults, which it keeps in memory like any store that
    // takes no writes.
    auto unavailable = [&](std::string reason) {
        StartHolding(s, nullptr);
        Log::Error("Settings: " + reason + "; starting from defaults, not saving");
        return false;
    };

    if (dataDir.empty()) {
        s.mayWriteBack = false;
        return unavailable("no data directory given");
    }
    s.dir = dataDir;
    s.path = dataDir / kFileName;
    const fs::path& file = s.path;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec)
        return unavailable("cannot create the data directory " + Quoted(dataDir.string()) + ": " +
                           ec.message());
    if (!fs::is_directory(dataDir, ec))
        return unavailable("the data directory " + Quoted(dataDir.string()) + " is not a directory");
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec))
        return unavailable(Quoted(file.string()) + " exists but is not a regular file");

    // A second copy of the game on the same folder would overwrite the first one's progress with its
    // own (the level counter leapfrogging): it reads the progress and saves nothing.
    if (TakeLock(s, dataDir) == LockResult::InUse) {
        s.mayWriteBack = false;
        sqlite3* reader = OpenForReading(file);
        s.opened = StartHolding(s, reader);
        sqlite3_close(reader);
        Log::Warning("Settings: the data folder " + Quoted(dataDir.string()) +
                     " is in use by another running copy of the game; playing on from its saved progress, "
                     "not saving");
        return s.opened;
    }

    const bool wasEmpty = fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0;
    std::string why;
    OpenResult result = TryOpen(s.file, file, why);
    if (result == OpenResult::Unreadable || result == OpenResult::Foreign) {
        fs::path aside;
        std::string moveWhy;
        const std::string what =
            result == OpenResult::Foreign ? " is not a settings store (" : " is unreadable (";
        if (!MoveAside(file, aside, moveWhy))
            return unavailable(Quoted(file.string()) + what + why + ") and cannot be moved aside (" +
                               moveWhy + ")");
        Log::Error("Settings: " + Quoted(file.string()) + what + why + "); moved it aside as " +
                   Quoted(aside.string()) + " and started a fresh store");
        result = TryOpen(s.file, file, why);
    } else if (result == OpenResult::Ok && wasEmpty) {
        Log::Warning("Settings: " + Quoted(file.string()) + " was empty (0 bytes); started a fresh store");
    }
    if (result == OpenResult::Ok) {
        // Another program in the middle of a long write would make every save wait for it: found now, said
        // once, and the session's values are kept until it lets go.
        sqlite3_busy_timeout(s.file.db, 0);
        int rc = Exec(s.file.db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) Exec(s.file.db, "ROLLBACK");
        sqlite3_busy_timeout(s.file.db, kReadBusyTimeoutMs);
        s.opened = true;
        s.mode = Mode::Direct;
        if (rc == SQLITE_OK) return true;
        const std::string reason = Describe(s.file.db, rc);
        StartHolding(s, s.file.db);
        Log::Warning("Settings: " + Quoted(file.string()) + " is in use by another program (" + reason +
                     "); playing on from its saved progress, not saving until it is free");
        return true;
    }

    // Readable, perhaps, but not writable (a read-only file or folder, a full disk): the saved progress
    // is read as it is and the session plays on from it.
    sqlite3* reader = OpenForReading(file);
    s.opened = StartHolding(s, reader);
    sqlite3_close(reader);
    if (!s.opened) return unavailable("cannot open " + Quoted(file.string()) + " (" + why + ")");
    Log::Warning("Settings: cannot save to " + Quoted(file.string()) + " (" + why +
                 "); playing on from its saved progress, not saving until it can be written");
    return true;
}

void Settings::Close() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    // The last chance to save; that it is not saving has been said.
    if (!s.unsaved.empty() || s.unsavedDeleteAll) WriteBack(s);
    s.Shut();
    s.unavailable = "the store was closed";
    s.warnedUnavailable = false;
}

bool Settings::IsOpen() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.opened;
}

bool Settings::IsSaving() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.mode == Mode::Direct;
}

fs::path Settings::FilePath() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.opened ? s.path : fs::path();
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
        Change::Set, key, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); }, "save");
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
        Change::Set, key, [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); }, "save");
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
        Change::Set, key, [value](sqlite3_stmt* st) { BindText(st, 2, value); }, "save");
}

std::vector<Settings::Entry> Settings::Entries() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    std::vector<Entry> out;
    Connection* c = s.Active();
    if (!c) {
        WarnUnavailable(s);
        return out;
    }
    sqlite3_stmt* stmt = nullptr;
    // BINARY collation: byte order, the same on every machine.
    int rc = sqlite3_prepare_v2(c->db, "SELECT key, value FROM settings ORDER BY key COLLATE BINARY", -1,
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
        Log::Error("Settings: cannot list the keys of " + Quoted(s.path.string()) + ": " +
                   Describe(c->db, rc));
    sqlite3_finalize(stmt);
    return out;
}

bool Settings::HasKey(std::string_view key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    Connection* c = s.Active();
    if (!c) {
        WarnUnavailable(s);
        return false;
    }
    ResetGuard guard{c->has};
    BindKey(c->has, key);
    int rc = sqlite3_step(c->has);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        Log::Error("Settings: cannot look up " + Quoted(key) + " in " + Quoted(s.path.string()) + ": " +
                   Describe(c->db, rc));
    return false;
}

void Settings::DeleteKey(std::string_view key) {
    std::lock_guard lock(TheStore().mutex);
    Write(Change::Delete, key, NoValue, "delete");
}

void Settings::DeleteAll() {
    std::lock_guard lock(TheStore().mutex);
    Write(Change::DeleteAll, {}, NoValue, "delete");
}

void Settings::OnSaved(std::function<void()> listener) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.saved = std::move(listener);
}

void Settings::LimitGrowthForTesting(int pages) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (!s.file.db) return;
    std::string count;
    Exec(s.file.db, "PRAGMA page_count", &count);
    // SQLite's own ceiling when lifted; it never goes below the pages already used.
    const long long limit = pages < 0 ? 4294967294LL : std::atoll(count.c_str()) + pages;
    Exec(s.file.db, ("PRAGMA max_page_count=" + std::to_string(limit)).c_str());
}

}  // namespace hm
