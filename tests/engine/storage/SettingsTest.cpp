/*
 * Tests the persistent key-value store behind Settings on real files: values and their types,
 * survival of closes and kills, damaged files, and places that take no writes. Settings is one
 * static store per process, so a test opens a folder, uses it, and closes it before another
 * process or a raw SQLite connection has to find the result. The fixtures differ in who opens it:
 * SettingsTest does so in SetUp, the others leave it to each test. Cases that need a killed
 * writer, other user rights or a disk of their own run in a forked child, which reports through a
 * pipe.
 */
#include "engine/storage/Settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

namespace fs = std::filesystem;

// Reads the raw bytes without newline conversion, so that damaged files can be compared exactly. A
// file that cannot be opened reads as empty.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream closes on return, so the bytes are in place before the
// caller opens the store.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Finds the databases that were moved aside. Their -wal and -shm companions are left out, so one
// damaged store counts once. The order is that of the directory and is not fixed.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            found.push_back(e.path());
    }
    return found;
}

class SettingsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running against a closed store.
    void SetUp() override { ASSERT_TRUE(Settings::Open(dir.Path())); }
    void TearDown() override { Settings::Close(); }

    test::TempDir dir;
};

TEST_F(SettingsTest, MissingKeysGiveTheirDefaults) {
    EXPECT_EQ(Settings::GetInt("CurrentAmount"), 0);
    EXPECT_EQ(Settings::GetInt("CurrentAmount", -4), -4);
    EXPECT_EQ(Settings::GetFloat("UnlockingWeaponProgress"), 0.0f);
    EXPECT_EQ(Settings::GetFloat("UnlockingWeaponProgress", 0.25f), 0.25f);
    EXPECT_EQ(Settings::GetString("LaunchDate"), "");
    EXPECT_EQ(Settings::GetString("LaunchDate", "never"), "never");
    // Reading with a default must not create the key.
    EXPECT_FALSE(Settings::HasKey("CurrentAmount"));
}

TEST_F(SettingsTest, EachTypeRoundTripsExactly) {
    for (int v : {0, 1, -1, 123456, INT_MAX, INT_MIN}) {
        Settings::SetInt("i", v);
        // The default, 99, is none of the values in the list, so a lost value cannot pass as a
        // stored one.
        EXPECT_EQ(Settings::GetInt("i", 99), v);
    }
    // Covers the edges of the range: close to the largest float, the smallest denormal and both
    // infinities. SQLite keeps reals as 8-byte doubles, which hold any of these exactly.
    for (float v : {0.1f, -2.5f, 1e-38f, 3.4e38f, std::numeric_limits<float>::denorm_min(),
                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        Settings::SetFloat("f", v);
        EXPECT_EQ(Settings::GetFloat("f", 99), v);
    }
    Settings::SetFloat("f", -0.0f);
    // -0.0 compares equal to 0.0, so only the sign bit shows whether it was kept.
    EXPECT_TRUE(std::signbit(Settings::GetFloat("f", 1)));

    using namespace std::string_literals;
    // The s suffix keeps a literal's full length. Through a plain char pointer, "nul\0inside"
    // would end after three characters and the embedded zero would go untested.
    for (const std::string& v :
         {""s, "2024-05-01 10:00:00"s, "ünïcödé ✓ 鍵"s, "nul\0inside"s, std::string(100000, 'x')}) {
        Settings::SetString("s", v);
        EXPECT_EQ(Settings::GetString("s", "default"), v);
        EXPECT_TRUE(Settings::HasKey("s"));
    }
}

// The last Set decides a key's type; other reads convert numbers and refuse text.
TEST_F(SettingsTest, EntriesListEveryKeyInByteOrderWithItsStoredValue) {
    EXPECT_TRUE(Settings::Entries().empty());
    Settings::SetString("b", "two words");
    Settings::SetFloat("a", 0.1f);
    Settings::SetInt("B", -7);
    Settings::SetInt("a2", 1);
    Settings::SetString("b", "");  // the last set decides
    const auto entries = Settings::Entries();
    ASSERT_EQ(entries.size(), 4u);
    std::vector<std::string> keys, values;
    std::string types;
    for (const auto& e : entries) {
        keys.push_back(e.key);
        types += e.type;
        values.push_back(e.value);
    }
    // Byte order puts 'B' (0x42) before 'a' (0x61), and "a" before the longer "a2".
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "a2", "b"}));
    // One letter per entry in key order: B is an int, a is a float, a2 is an int, and b is a
    // string.
    EXPECT_EQ(types, "ifis");
    EXPECT_EQ(values[0], "-7");
    // 0.1f widened to double is about 0.10000000149, so a text shortened to "0.1" would parse to a
    // different number and fail.
    EXPECT_EQ(std::stod(values[1]), static_cast<double>(0.1f)) << "every digit of the stored float";
    EXPECT_EQ(values[3], "");
    Settings::Close();
    LogCapture log;
    EXPECT_TRUE(Settings::Entries().empty());
    ASSERT_TRUE(Settings::Open(dir.Path()));
    EXPECT_EQ(Settings::Entries().size(), 4u);
}

TEST_F(SettingsTest, ReadingAsAnotherTypeFollowsTheConversionRules) {
    // Stores key k in one way, then lists what each of the three getters must return. The defaults
    // used are -1, -1 and "dflt", so those values below mean that the read was refused.
    struct Case {
        const char* name;
        void (*set)();
        int asInt;
        float asFloat;
        std::string asString;
    };
    // Numbers convert to each other but not to text, and text is not parsed, so "12" read as an
    // int gives the default. 16777217 is 2^24 + 1, which a float cannot hold, so it reads as
    // 16777216.0 while the int stays exact. Floats truncate towards zero, -2.75 to -2, and those
    // outside the int range clamp to its ends.
    const Case cases[] = {
        {"int", [] { Settings::SetInt("k", 7); }, 7, 7.0f, "dflt"},
        {"large int", [] { Settings::SetInt("k", 16777217); }, 16777217, 16777216.0f, "dflt"},
        {"float", [] { Settings::SetFloat("k", 2.75f); }, 2, 2.75f, "dflt"},
        {"negative float truncates", [] { Settings::SetFloat("k", -2.75f); }, -2, -2.75f, "dflt"},
        {"huge float clamps", [] { Settings::SetFloat("k", 1e20f); }, INT_MAX, 1e20f, "dflt"},
        {"-inf clamps", [] { Settings::SetFloat("k", -std::numeric_limits<float>::infinity()); }, INT_MIN,
         -std::numeric_limits<float>::infinity(), "dflt"},
        {"numeric string", [] { Settings::SetString("k", "12"); }, -1, -1.0f, "12"},
        {"int overwritten by string", [] { Settings::SetInt("k", 5), Settings::SetString("k", "x"); }, -1,
         -1.0f, "x"},
        {"string overwritten by float", [] { Settings::SetString("k", "x"), Settings::SetFloat("k", 0.5f); },
         0, 0.5f, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty store, so the type left by the one before cannot
        // influence it.
        Settings::DeleteAll();
        c.set();
        EXPECT_EQ(Settings::GetInt("k", -1), c.asInt);
        EXPECT_EQ(Settings::GetFloat("k", -1), c.asFloat);
        EXPECT_EQ(Settings::GetString("k", "dflt"), c.asString);
        // The key exists even when a getter of another type refused its value.
        EXPECT_TRUE(Settings::HasKey("k"));
    }
}

TEST_F(SettingsTest, NanIsRefusedAndKeepsThePreviousValue) {
    LogCapture log;
    Settings::SetFloat("f", 1.5f);
    // SQLite would store a NaN as NULL, so it has to be stopped before the write; the 1.5 set
    // earlier must survive.
    Settings::SetFloat("f", std::nanf(""));
    EXPECT_EQ(Settings::GetFloat("f"), 1.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("'f'"));
}

TEST_F(SettingsTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllEmptiesTheStore) {
    Settings::SetInt("WeaponOpened_1", 1);
    // One key is a prefix of the other, so a delete that matched by prefix or pattern would take
    // both.
    Settings::SetInt("WeaponOpened_10", 1);
    Settings::SetString("LaunchDate", "today");
    Settings::DeleteKey("WeaponOpened_1");
    // Deleting a key that was never set is allowed and changes nothing.
    Settings::DeleteKey("never-written");
    EXPECT_FALSE(Settings::HasKey("WeaponOpened_1"));
    EXPECT_EQ(Settings::GetInt("WeaponOpened_1", -1), -1);
    EXPECT_TRUE(Settings::HasKey("WeaponOpened_10"));
    EXPECT_TRUE(Settings::HasKey("LaunchDate"));

    Settings::DeleteAll();
    EXPECT_FALSE(Settings::HasKey("WeaponOpened_10"));
    EXPECT_FALSE(Settings::HasKey("LaunchDate"));
    // The emptied store must still take writes.
    Settings::SetInt("after", 3);
    EXPECT_EQ(Settings::GetInt("after"), 3);
}

// Keys are data, never SQL: quotes, wildcards and SQL fragments are just bytes of a distinct key.
TEST_F(SettingsTest, UnusualKeysAreDistinctAndSurviveReopening) {
    // Pairs that a loose comparison would merge: "plain" with "Plain" and "plain " for case and
    // trailing space, and %, _ and * for SQL patterns. The empty string is a key as well.
    const std::vector<std::string> keys = {
        "plain",
        "it's",
        "\"quoted\"",
        "a'; DROP TABLE settings; --",
        "%",
        "_",
        "*",
        "with space",
        "ключ",
        "鍵🔑",
        "",
        "Plain",
        "plain ",
        "WeaponOpened_1",
        "WeaponOpened_11",
    };
    // Each key gets its own number, so merged keys show up as a wrong value: "plain" holds 100 and
    // "Plain" 111, and if they were one key, both would read 111.
    for (size_t i = 0; i < keys.size(); ++i) Settings::SetInt(keys[i], static_cast<int>(i) + 100);
    Settings::Close();
    ASSERT_TRUE(Settings::Open(dir.Path()));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_TRUE(Settings::HasKey(keys[i]));
        EXPECT_EQ(Settings::GetInt(keys[i]), static_cast<int>(i) + 100);
    }
    // Taken as a pattern, % would match the whole table; only the key with that name may go.
    Settings::DeleteKey("%");
    EXPECT_FALSE(Settings::HasKey("%"));
    EXPECT_TRUE(Settings::HasKey("plain"));
}

TEST_F(SettingsTest, ValuesPersistAcrossCloseAndOpenAndStoresAreSeparate) {
    Settings::SetInt("CurrentAmount", 250);
    Settings::SetFloat("UnlockingWeaponProgress", 0.4f);
    Settings::SetString("LaunchDate", "2024-05-01");
    Settings::Close();
    EXPECT_FALSE(Settings::IsOpen());

    // A missing, nested data directory is created.
    fs::path other = dir.Path() / "a" / "b" / "c";
    ASSERT_TRUE(Settings::Open(other));
    EXPECT_TRUE(fs::exists(other / "settings.db"));
    EXPECT_EQ(Settings::FilePath(), other / "settings.db");
    EXPECT_FALSE(Settings::HasKey("CurrentAmount"));

    // Opened while the other store is still open: Open has to let go of the current folder and
    // switch, and the first store's values must be back.
    ASSERT_TRUE(Settings::Open(dir.Path()));
    EXPECT_EQ(Settings::GetInt("CurrentAmount"), 250);
    EXPECT_EQ(Settings::GetFloat("UnlockingWeaponProgress"), 0.4f);
    EXPECT_EQ(Settings::GetString("LaunchDate"), "2024-05-01");
}

// Every access goes to the database: another connection's writes are read at once, and ours are
// committed (visible to it) as soon as Set returns.
TEST_F(SettingsTest, EveryAccessGoesToTheDatabase) {
    Settings::SetInt("x", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.Path() / "settings.db").c_str(), &other), SQLITE_OK);
    // Lets this connection wait up to two seconds for a lock held by Settings instead of failing
    // at once.
    sqlite3_busy_timeout(other, 2000);

    // Reads through the second connection, giving -1 when the key has no row. The statement is
    // prepared and finalized on each call, because an open read would hold on to its old snapshot
    // and miss later commits.
    auto otherReads = [&](const char* key) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    EXPECT_EQ(Settings::GetInt("x"), 1);
    EXPECT_EQ(otherReads("x"), 1);
    ASSERT_EQ(sqlite3_exec(other, "UPDATE settings SET value = 2 WHERE key = 'x'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The second connection wrote 2 behind the store's back; a value cached from the first read
    // would still be 1.
    EXPECT_EQ(Settings::GetInt("x"), 2);
    Settings::SetInt("x", 3);
    EXPECT_EQ(otherReads("x"), 3);

    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Write-ahead logging is recorded in the database file, so another connection sees it. It lets
    // readers go on while one connection writes.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(other);
}

// --- Other processes and killed writers -------------------------------------------------------------

class SettingsProcessTest : public ::testing::Test {
protected:
    // The store is not opened by this fixture, because the tests fork and an SQLite connection
    // must not be carried into a child process. Parent and child each open it for themselves.
    test::TempDir dir;
};

// A writer that ends without closing (normal exit without cleanup, or killed) loses nothing it set.
TEST_F(SettingsProcessTest, WriterEndingWithoutCloseLosesNothing) {
    // Both rounds use the same folder. The second writes 20 and "killed" over the first round's 10
    // and "exited", so values left from the first cannot pass.
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "SIGKILL" : "_exit");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::SetConsoleEnabled(false);
            // The exit code 3 sets a failed open apart from a finished run, and the parent's
            // status check reports it.
            if (!Settings::Open(dir.Path())) _exit(3);
            Settings::SetInt("CurrentAmount", kill ? 20 : 10);
            Settings::SetFloat("UnlockingWeaponProgress", 0.75f);
            Settings::SetString("LaunchDate", kill ? "killed" : "exited");
            if (kill) raise(SIGKILL);
            // Leaves without running destructors or exit handlers, so the store stays unclosed and
            // the child does not go on as a second test runner.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (kill) {
            ASSERT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0);
        }
        LogCapture log;
        // The writer may have left its last commits in the write-ahead log; this open must recover
        // them without reporting an error.
        ASSERT_TRUE(Settings::Open(dir.Path()));
        EXPECT_EQ(Settings::GetInt("CurrentAmount"), kill ? 20 : 10);
        EXPECT_EQ(Settings::GetFloat("UnlockingWeaponProgress"), 0.75f);
        EXPECT_EQ(Settings::GetString("LaunchDate"), kill ? "killed" : "exited");
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        // Closed before the next round forks.
        Settings::Close();
    }
}

// The writer reports each Set after it returns; killed at an arbitrary moment, every reported value
// must be found by the next process.
TEST_F(SettingsProcessTest, WriterKilledMidRunKeepsEveryCommittedValue) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        Log::SetConsoleEnabled(false);
        if (!Settings::Open(dir.Path())) _exit(3);
        // Runs until the parent kills it. The number is sent only after both Set calls have
        // returned, so a number in the pipe means that both values should be committed.
        for (int i = 0;; ++i) {
            Settings::SetInt("n" + std::to_string(i), i * 3);
            Settings::SetString("s" + std::to_string(i), "v" + std::to_string(i));
            // A write this small goes into a pipe whole, so the parent does not read half a
            // number.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    // As long as the parent held a write end of its own, reading could not reach the end of the
    // pipe after the child is gone.
    close(fds[1]);
    int last = -1;
    int got = 0;
    while (last < 150 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    // At least 150 numbers have arrived unless the writer stopped early. Those sent between the
    // last read and the kill are still in the pipe, and the loop after the wait collects them, so
    // they are checked as well.
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A writer that left by itself, with 3 for a failed open or 4 for a failed report, was not
    // ended by a signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed early with status " << status;
    while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
    close(fds[0]);
    ASSERT_GE(last, 150);

    LogCapture log;
    ASSERT_TRUE(Settings::Open(dir.Path()));
    // Goes up to the last reported number. Later keys may or may not have been committed, so
    // nothing is claimed about them.
    for (int i = 0; i <= last; ++i) {
        ASSERT_EQ(Settings::GetInt("n" + std::to_string(i), -1), i * 3) << "key n" << i << " of " << last;
        ASSERT_EQ(Settings::GetString("s" + std::to_string(i)), "v" + std::to_string(i));
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    Settings::Close();
}

// --- Damaged files and unusable places --------------------------------------------------------------

class SettingsFailureTest : public ::testing::Test {
protected:
    // Also runs when a fatal assertion leaves a test early, so an open store does not leak into
    // the next test.
    void TearDown() override { Settings::Close(); }
    fs::path File() const { return dir.Path() / "settings.db"; }
    test::TempDir dir;
};

TEST_F(SettingsFailureTest, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::string (*make)(const fs::path& dir);  // returns the bytes of the damaged settings.db
    };
    // The damage goes from obvious to subtle: no database at all, a valid header before garbage, a
    // real store with broken pages, and sound databases whose settings table has the wrong
    // columns.
    const Case cases[] = {
        {"not a database",
         [](const fs::path& d) {
             std::string bytes;
             for (int i = 0; i < 300; ++i) bytes += "this is not a settings database\n";
             WriteAll(d / "settings.db", bytes);
             // Side files left beside the database have to move away with it; otherwise the fresh
             // store would start next to a log that belongs to another file.
             WriteAll(d / "settings.db-wal", "stale wal");
             WriteAll(d / "settings.db-shm", "stale shm");
             return bytes;
         }},
        {"garbage after a database header",
         [](const fs::path& d) {
             // The length is given because the header ends in a zero byte: 15 characters and the
             // zero make 16.
             std::string bytes("SQLite format 3\0", 16);
             for (int i = 0; i < 16000; ++i) bytes += static_cast<char>((i * 7919) & 0xff);
             WriteAll(d / "settings.db", bytes);
             return bytes;
         }},
        {"damaged pages",
         [](const fs::path& d) {
             // EXPECT rather than ASSERT, since a fatal assertion can only return from a function
             // without a result.
             EXPECT_TRUE(Settings::Open(d));
             for (int i = 0; i < 3000; ++i)
                 Settings::SetString("key" + std::to_string(i), std::string(40, 'v'));
             // Closing the last connection moves the write-ahead log into settings.db, so the
             // bytes read next hold the whole store.
             Settings::Close();
             std::string bytes = ReadAll(d / "settings.db");
             EXPECT_GT(bytes.size(), 5 * 4096u);
             // Overwrites bytes 8192 to 16383, the third and fourth blocks of 4096. The start of
             // the file, with the header and the schema, stays sound, so a look at the header
             // alone would accept it.
             for (size_t i = 2 * 4096; i < 4 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i & 0x3f));
             WriteAll(d / "settings.db", bytes);
             WriteAll(d / "settings.db-wal", "stale wal");
             WriteAll(d / "settings.db-shm", "stale shm");
             return bytes;
         }},
        {"a database of another shape",
         [](const fs::path& d) {
             sqlite3* db = nullptr;
             sqlite3_open((d / "settings.db").c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE settings (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return ReadAll(d / "settings.db");
         }},
        // Every save of a text key would fail with "datatype mismatch".
        {"a settings table whose columns have other types",
         [](const fs::path& d) {
             sqlite3* db = nullptr;
             sqlite3_open((d / "settings.db").c_str(), &db);
             // The table and column names are right here, so only the declared types give it away.
             sqlite3_exec(db,
                          "CREATE TABLE settings (key INTEGER PRIMARY KEY, value INTEGER);"
                          "INSERT INTO settings VALUES (1, 2)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return ReadAll(d / "settings.db");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir caseDir;
        const fs::path d = caseDir.Path();
        std::string damaged = c.make(d);
        // Noted before Open, because the new store may make side files of its own.
        const bool hadWal = fs::exists(d / "settings.db-wal");

        LogCapture log;
        ASSERT_TRUE(Settings::Open(d));
        std::vector<fs::path> copies = CorruptCopies(d);
        ASSERT_EQ(copies.size(), 1u);
        // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of raw bytes.
        EXPECT_TRUE(ReadAll(copies[0]) == damaged) << "the damaged file must be kept as it was";
        if (hadWal) {
            EXPECT_EQ(ReadAll(copies[0].string() + "-wal"), "stale wal");
            EXPECT_TRUE(fs::exists(copies[0].string() + "-shm"));
        }
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.Lines().back().text;
        // The one error must name both the store and the place of the kept copy, so a player can
        // find the old file.
        EXPECT_NE(line.find((d / "settings.db").string()), std::string::npos) << line;
        EXPECT_NE(line.find(copies[0].string()), std::string::npos) << line;
        EXPECT_NE(line.find("unreadable ("), std::string::npos) << line;

        // The "damaged pages" store held key1; a fresh store must not have picked it up.
        EXPECT_FALSE(Settings::HasKey("key1"));
        Settings::SetInt("CurrentAmount", 5);
        Settings::Close();
        log.Clear();
        // The second open shows that the replacement is a sound store: the value is there, nothing
        // is logged, and no further copy is made.
        ASSERT_TRUE(Settings::Open(d));
        EXPECT_EQ(Settings::GetInt("CurrentAmount"), 5);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(CorruptCopies(d).size(), 1u);
        Settings::Close();
    }
}

// A database of another program is not taken over, and an empty file is not reset without a word: each
// says what it found in one line, and the store that starts works.
TEST_F(SettingsFailureTest, ForeignAndEmptyFilesAreSaidAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::string bytes;  // of settings.db; empty: made by SQL below
        const char* sql;
        const char* said;
        // Whether the old file is kept under another name. An empty file holds nothing worth
        // keeping, so it is only reported.
        bool movedAside;
    };
    const Case cases[] = {
        {"another program's database", "", "CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('ann')",
         "is not a settings store (it holds other tables ('users')", true},
        {"a zero-length file", "", nullptr, "was empty (0 bytes); started a fresh store", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir caseDir;
        const fs::path d = caseDir.Path();
        // Leaves a zero-length file, which SQLite takes for a new database; the SQL of the first
        // case then builds its tables in it.
        WriteAll(d / "settings.db", c.bytes);
        if (c.sql) {
            sqlite3* db = nullptr;
            sqlite3_open((d / "settings.db").c_str(), &db);
            sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        const std::string before = ReadAll(d / "settings.db");
        LogCapture log;
        ASSERT_TRUE(Settings::Open(d));
        // Counts lines of any level, so an extra notice beside the expected one fails as well.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].text.find(c.said), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find((d / "settings.db").string()), std::string::npos);
        const std::vector<fs::path> copies = CorruptCopies(d);
        ASSERT_EQ(copies.size(), c.movedAside ? 1u : 0u);
        if (c.movedAside) {
            EXPECT_TRUE(ReadAll(copies[0]) == before) << "kept as it was";
        }
        EXPECT_TRUE(Settings::IsSaving());
        Settings::SetInt("CurrentAmount", 5);
        Settings::Close();
        log.Clear();
        ASSERT_TRUE(Settings::Open(d));
        EXPECT_EQ(Settings::GetInt("CurrentAmount"), 5);
        EXPECT_TRUE(log.Lines().empty());
        Settings::Close();
    }
}

// Two damaged files in the same second must not overwrite one another's moved-aside copy.
TEST_F(SettingsFailureTest, RepeatedCorruptionKeepsEveryCopy) {
    LogCapture log;
    WriteAll(File(), std::string(5000, 'A'));
    ASSERT_TRUE(Settings::Open(dir.Path()));
    Settings::Close();
    // Writes new damage over the fresh store that the first recovery made, usually within the same
    // second.
    WriteAll(File(), std::string(5000, 'B'));
    ASSERT_TRUE(Settings::Open(dir.Path()));
    std::vector<fs::path> copies = CorruptCopies(dir.Path());
    ASSERT_EQ(copies.size(), 2u);
    std::string a = ReadAll(copies[0]), b = ReadAll(copies[1]);
    EXPECT_NE(a, b);
    // The directory order is not fixed, so either copy may be the one with the A bytes.
    EXPECT_TRUE(a == std::string(5000, 'A') || b == std::string(5000, 'A'));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(SettingsFailureTest, UnusableDataDirectoryGivesOneErrorAndStartsFromDefaults) {
    struct Case {
        const char* name;
        fs::path (*prepare)(const fs::path& root);  // returns the data directory to open
        // True when this machine or user cannot produce the failure; the case is then passed over.
        bool (*skip)();
    };
    const Case cases[] = {
        {"data directory is a file",
         [](const fs::path& r) {
             WriteAll(r / "file", "x");
             return r / "file";
         },
         [] { return false; }},
        {"data directory below a file",
         [](const fs::path& r) {
             WriteAll(r / "file", "x");
             return r / "file" / "data";
         },
         [] { return false; }},
        {"settings.db is a directory",
         [](const fs::path& r) {
             // A folder takes the database's name, so the data directory itself is usable but the
             // file cannot be opened.
             fs::create_directories(r / "data" / "settings.db");
             return r / "data";
         },
         [] { return false; }},
        {"read-only directory",
         [](const fs::path& r) {
             fs::create_directories(r / "ro");
             // Without the write permission, the data folder below cannot be created.
             fs::permissions(r / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return r / "ro" / "data";
         },
         [] { return geteuid() == 0; }},  // permissions do not bind root
        // sysfs takes no new folders, from root either.
        {"directory where nothing may be made",
         [](const fs::path&) { return fs::path("/sys/hollowmere-data"); },
         [] {
             // Tries the very thing that should be impossible. If the folder can be made after
             // all, it is removed again and the case is skipped.
             std::error_code ec;
             if (!fs::create_directory("/sys/hollowmere-data", ec)) return false;
             fs::remove("/sys/hollowmere-data", ec);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.skip()) continue;
        test::TempDir root;
        fs::path data = c.prepare(root.Path());
        LogCapture log;
        // Open fails and IsOpen stays false, yet the setters and getters below still work on
        // values held in memory.
        EXPECT_FALSE(Settings::Open(data));
        EXPECT_FALSE(Settings::IsOpen());
        EXPECT_FALSE(Settings::IsSaving());
        EXPECT_EQ(Settings::GetInt("CurrentAmount", 4), 4);
        EXPECT_EQ(Settings::GetFloat("f", 0.5f), 0.5f);
        EXPECT_EQ(Settings::GetString("s", "d"), "d");
        EXPECT_FALSE(Settings::HasKey("CurrentAmount"));
        // The session keeps what it earns, in memory.
        Settings::SetInt("CurrentAmount", 9);
        EXPECT_EQ(Settings::GetInt("CurrentAmount", 4), 9);
        EXPECT_TRUE(Settings::HasKey("CurrentAmount"));
        Settings::Close();
        // One error for the whole session: the reads and the Set that follow the failed Open add
        // no lines of their own.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].text.find(data.string()), std::string::npos) << log.Lines()[0].text;
        EXPECT_TRUE(CorruptCopies(root.Path()).empty());
        std::error_code ec;  // lets TempDir remove the read-only case
        // The other cases have no such folder; the error code takes that failure instead of an
        // exception.
        fs::permissions(root.Path() / "ro", fs::perms::owner_all, fs::perm_options::replace, ec);
    }
}

// --- Stores that can be read but take no writes ------------------------------------------------------

// Runs body in a child process (which may give root's rights up or mount a disk of its own); what it
// finds wrong comes back through a pipe. "skip: ..." means the machine cannot set the case up.
std::string InChild(const std::function<void(std::string& failures)>& body) {
    // The callback appends what it finds wrong to a string, and an empty result means success.
    // Changes of user, mounts and the child's own Settings state end with the child and leave the
    // test process as it was.
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        Log::SetConsoleEnabled(false);
        std::string failures;
        body(failures);
        // Called by hand because _exit below runs no destructors or fixture code.
        Settings::Close();
        if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(2);
        _exit(0);
    }
    // Without this the read loop would wait forever, as the parent itself would keep the pipe
    // open.
    close(fds[1]);
    std::string out;
    char buf[512];
    // Reads to the end before waiting for the child. In the other order, a report larger than the
    // pipe's buffer would block the child while the parent waits for it to finish.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Turns a crash into a failure even when the child had nothing to report.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += " (child ended with status " + std::to_string(status) + ")";
    return out;
}

// A small disk of its own at dir, in a mount namespace of the calling (child) process.
bool MountSmallDisk(const fs::path& dir) {
    if (unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace of one's own may still mount.
        const uid_t uid = geteuid();
        // Both ids are taken before the new namespace is entered, where they would read as
        // unmapped until the maps are written.
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // Linux lets an unprivileged process write gid_map only after setgroups has been denied,
        // so this comes first.
        WriteAll("/proc/self/setgroups", "deny");
        // Maps user 0 inside the namespace to the caller's own id outside, for a range of one id.
        WriteAll("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        WriteAll("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Makes the mounts private, so the one below does not spread to the rest of the system.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    // The disk lives in memory, is small enough to fill quickly, and goes away with the child's
    // namespace.
    return mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") == 0;
}

// Fills the disk holding dir to the last byte.
void FillDisk(const fs::path& dir) {
    int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Whole blocks go first for speed; the single bytes after them use up what is left when a
    // block no longer fits.
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
}

// Leaves a closed store with 77 and 3, the values that the blocked sessions must read back.
void Seed(const fs::path& data) {
    Settings::Open(data);
    Settings::SetInt("CurrentAmount", 77);
    Settings::SetInt("CurrentLevelCount", 3);
    Settings::Close();
}

// Sorted because directory order may change between two calls, and the lists are compared as a
// whole.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The session plays on from what the store holds, keeps what it earns in memory, says once that it is
// not saving, never stalls a save, and saves it all once the store takes writes again (except where
// another copy of the game owns the folder).
TEST_F(SettingsFailureTest, StoreThatTakesNoWritesIsReadAndTheSessionIsKeptUntilItDoes) {
    // One way of keeping the store from being written, with the steps that set it up and undo it.
    // The block and unblock functions share the second connection and the lock's descriptor
    // through their reference parameters.
    struct Case {
        const char* name;
        bool atOpen;  // blocked before Open, else between Open and the first save
        // Seeds the store at data and blocks its writes; returns why it cannot, or empty.
        std::string (*block)(const fs::path& data, sqlite3*& other, int& lockFd);
        void (*unblock)(const fs::path& data, sqlite3*& other, int& lockFd);
        const char* said;  // in the one warning
        bool untouched;    // the store's folder is left exactly as it was while blocked
        bool writesBack;   // the session's values reach the file once unblocked
    };
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms search = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Permissions do not bind root: the read-only cases give root's rights up, keeping the folder theirs.
    static const auto dropRoot = [](const fs::path& data) {
        // Order matters here. The files are handed over while the process is still root, and the
        // group is changed before the user, because after setuid there is no right left to do
        // either.
        if (geteuid() != 0) return true;
        for (const auto& e : fs::recursive_directory_iterator(data))
            if (chown(e.path().c_str(), 65534, 65534) != 0) return false;
        return chown(data.c_str(), 65534, 65534) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    };
    // Static, like its neighbours, so the lambdas in the table can use it without a capture and
    // still convert to function pointers.
    static const auto lockWrites = [](const fs::path& data, sqlite3*& other) {
        sqlite3_open((data / "settings.db").c_str(), &other);
        // BEGIN IMMEDIATE takes the write lock at once and holds it until the rollback, while
        // others can still read.
        return sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                   ? std::string()
                   : std::string("cannot take the write lock");
    };
    static const auto freeWrites = [](const fs::path&, sqlite3*& other, int&) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    };
    (void)readOnly;
    (void)search;
    const Case cases[] = {
        {"read-only file in a writable folder", true,
         [](const fs::path& data, sqlite3*&, int&) {
             Seed(data);
             // Rights are given up after seeding and before the permissions change: root would
             // ignore a read-only mode, and the new user owns the file and so may change its mode.
             if (!dropRoot(data)) return std::string("cannot drop root");
             fs::permissions(data / "settings.db", fs::perms::owner_read, fs::perm_options::replace);
             return std::string();
         },
         [](const fs::path& data, sqlite3*&, int&) {
             fs::permissions(data / "settings.db", fs::perms::owner_write, fs::perm_options::add);
         },
         "it cannot be opened for writing", true, true},
        {"read-only folder and file", true,
         [](const fs::path& data, sqlite3*&, int&) {
             Seed(data);
             if (!dropRoot(data)) return std::string("cannot drop root");
             fs::permissions(data / "settings.db", fs::perms::owner_read, fs::perm_options::replace);
             fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
             return std::string();
         },
         [](const fs::path& data, sqlite3*&, int&) {
             fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
             fs::permissions(data / "settings.db", fs::perms::owner_write, fs::perm_options::add);
         },
         "it cannot be opened for writing", true, true},
        {"full disk", true,
         [](const fs::path& data, sqlite3*&, int&) {
             // Mounted before seeding, since a mount hides whatever the folder held before.
             if (!MountSmallDisk(data)) return std::string("cannot mount a small disk");
             Seed(data);
             FillDisk(data);
             return std::string();
         },
         [](const fs::path& data, sqlite3*&, int&) { fs::remove(data / "filler"); }, "the disk is full",
         false, true},
        {"another program holds the write lock at open", true,
         [](const fs::path& data, sqlite3*& other, int&) {
             Seed(data);
             return lockWrites(data, other);
         },
         freeWrites, "in use by another program", false, true},
        {"another program takes the write lock mid-session", false,
         [](const fs::path& data, sqlite3*& other, int&) { return lockWrites(data, other); }, freeWrites,
         "cannot save to", false, true},
        {"another copy of the game uses the folder", true,
         [](const fs::path& data, sqlite3*&, int& lockFd) {
             Seed(data);
             // Opened without O_CREAT, so this relies on the lock file that Seed's session left
             // behind.
             lockFd = open((data / "settings.lock").c_str(), O_RDWR);
             // The lock belongs to this open descriptor, so it also keeps out a later open of the
             // same file in the same process. LOCK_NB makes a lock that is already held fail here
             // instead of waiting.
             return flock(lockFd, LOCK_EX | LOCK_NB) == 0 ? std::string() : std::string("cannot lock");
         },
         [](const fs::path&, sqlite3*&, int& lockFd) { close(lockFd); },
         "in use by another running copy of the game", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir root;
        const fs::path data = root.Path() / "data";
        fs::create_directories(data);
        // Lets the unprivileged user pass through the temporary folder to reach data.
        fs::permissions(root.Path(), search, fs::perm_options::add);
        // Where the block comes after Open, the store is seeded in the parent and closed before
        // the fork. The other cases seed inside the child, where the mount or change of user takes
        // place.
        if (!c.atOpen) Seed(data);
        const std::string failures = InChild([&](std::string& failures) {
            // Failures are gathered as text, because a gtest assertion in the child would be
            // recorded there and lost when it exits.
            auto check = [&](bool ok, const std::string& what) {
                if (!ok) failures += what + "; ";
            };
            sqlite3* other = nullptr;
            int lockFd = -1;
            LogCapture log;
            std::string why;
            if (c.atOpen) why = c.block(data, other, lockFd);
            // Drops whatever seeding logged, so the count below covers only the blocked session.
            log.Clear();
            const std::vector<std::string> before =
                fs::exists(data) ? Listing(data) : std::vector<std::string>{};
            const std::string bytes = ReadAll(data / "settings.db");
            if (why.empty()) check(Settings::Open(data), "the store's progress is read");
            if (why.empty() && !c.atOpen) why = c.block(data, other, lockFd);
            // A setup that did not work replaces the report with a skip reason, and no check
            // counts.
            if (!why.empty()) {
                failures = "skip: " + why;
                return;
            }
            check(Settings::IsOpen(), "IsOpen");
            check(Settings::GetInt("CurrentAmount") == 77 && Settings::GetInt("CurrentLevelCount") == 3,
                  "the saved progress is played on from");
            // Ten saves in a row must still give a single warning; the last of them leaves 81 + 9
            // = 90.
            for (int i = 0; i < 10; ++i) Settings::SetInt("CurrentAmount", 81 + i);
            Settings::SetInt("CurrentLevelCount", 4);
            check(!Settings::IsSaving(), "the store says it is not saving");
            check(Settings::GetInt("CurrentAmount") == 90 && Settings::GetInt("CurrentLevelCount") == 4,
                  "the session keeps what it set");
            check(log.Lines().size() == 1, "one line, not " + std::to_string(log.Lines().size()));
            if (!log.Lines().empty()) {
                const std::string& line = log.Lines()[0].text;
                check(log.Lines()[0].level == LogLevel::Warning, "the line is a warning");
                check(line.find(c.said) != std::string::npos,
                      "the line says '" + std::string(c.said) + "': " + line);
                check(line.find("not saving") != std::string::npos,
                      "the line says it is not saving: " + line);
                check(line.find(data.string()) != std::string::npos, "the line names the folder: " + line);
            }
            if (c.untouched) {
                check(ReadAll(data / "settings.db") == bytes, "the file is not written");
                check(Listing(data) == before, "nothing is made beside it");
            }
            c.unblock(data, other, lockFd);
            log.Clear();
            // Unblocking alone writes nothing that is checked here; this next Set is what gives
            // the store the chance to save the held 90 along with the new 5.
            Settings::SetInt("CurrentLevelCount", 5);
            check(Settings::IsSaving() == c.writesBack, "saving once writes work again");
            check(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error) == 0,
                  "no complaint after unblocking");
            Settings::Close();
            LogCapture reopened;
            check(Settings::Open(data) && Settings::IsSaving(), "the store opens normally afterwards");
            const int amount = Settings::GetInt("CurrentAmount"),
                      level = Settings::GetInt("CurrentLevelCount");
            // Reads the file through a new session. Where the values were written back it holds 90
            // and 5; where another copy owned the folder, the session stayed in memory and the
            // seeded 77 and 3 remain.
            check(c.writesBack ? amount == 90 && level == 5 : amount == 77 && level == 3,
                  "the file holds " + std::to_string(amount) + " and level " + std::to_string(level));
            check(reopened.Lines().empty(), "the reopened store is quiet");
        });
        if (failures.rfind("skip: ", 0) == 0) {
            // Printed by hand, because GTEST_SKIP would leave the whole test and drop the
            // remaining cases.
            std::printf("[  SKIPPED ] %s: %s\n", c.name, failures.c_str());
            continue;
        }
        EXPECT_EQ(failures, "");
        std::error_code ec;  // lets TempDir remove the read-only cases
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

// A full disk in the middle of a session (here the store's own page limit): the save that does not fit
// is kept in memory with one warning that names the full disk; once there is room, everything is saved.
// The saved listener (what a browser build copies its storage out on) hears every write that reached
// the file and none that was only kept in memory.
TEST_F(SettingsFailureTest, FullDiskMidSessionKeepsTheSaveUntilThereIsRoom) {
    test::TempDir data;
    int saves = 0;
    Settings::OnSaved([&saves] { ++saves; });
    // Removes the listener on any way out, including a failed ASSERT. It holds a reference to
    // saves, and Settings would otherwise keep it after that variable is gone. Declared after
    // saves, it is destroyed first.
    struct Unhook {
        ~Unhook() { Settings::OnSaved({}); }
    } unhook;
    ASSERT_TRUE(Settings::Open(data.Path()));
    Settings::SetInt("CurrentAmount", 120);
    Settings::SetString("LaunchDate", "2026-01-01");
    EXPECT_EQ(saves, 2);
    // Stops the file from growing, so the 256 KiB text below cannot fit while small reads of what
    // is already stored go on working.
    Settings::LimitGrowthForTesting(0);
    const std::string big(256 * 1024, 'x');
    {
        LogCapture log;
        Settings::SetString("Big", big);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find("full"), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("not saving"), std::string::npos) << log.Lines()[0].text;
        EXPECT_TRUE(Settings::IsOpen());
        EXPECT_FALSE(Settings::IsSaving());
        EXPECT_EQ(Settings::GetInt("CurrentAmount"), 120);
        EXPECT_EQ(Settings::GetString("LaunchDate"), "2026-01-01");
        // The value that did not reach the file is still what the session reads.
        EXPECT_EQ(Settings::GetString("Big"), big);
        Settings::SetInt("CurrentAmount", 130);  // still full: kept, and quiet
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(saves, 2);
    }
    // Lifts the limit again; the held values wait for the next Set.
    Settings::LimitGrowthForTesting(-1);
    LogCapture log;
    Settings::SetInt("CurrentLevelCount", 2);
    EXPECT_TRUE(Settings::IsSaving());
    EXPECT_EQ(saves, 3);  // the held keys and this one reached the file in one write
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
    Settings::Close();
    // Reopening drops what was in memory, so these values can only come from the file.
    ASSERT_TRUE(Settings::Open(data.Path()));
    EXPECT_EQ(Settings::GetString("Big"), big);
    EXPECT_EQ(Settings::GetInt("CurrentAmount"), 130);
    EXPECT_EQ(Settings::GetInt("CurrentLevelCount"), 2);
    EXPECT_EQ(Settings::GetString("LaunchDate"), "2026-01-01");
}

TEST_F(SettingsFailureTest, UseBeforeOpenLogsOnceAndGivesDefaults) {
    // Makes sure that no store is open, whatever ran before; closing without an open one is
    // allowed.
    Settings::Close();
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("a", 3), 3);
    EXPECT_EQ(Settings::GetFloat("a", 1.5f), 1.5f);
    EXPECT_EQ(Settings::GetString("a", "d"), "d");
    EXPECT_FALSE(Settings::HasKey("a"));
    Settings::SetInt("a", 1);
    Settings::DeleteKey("a");
    Settings::DeleteAll();
    // Seven calls on a store that was not opened share a single error.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    ASSERT_TRUE(Settings::Open(dir.Path()));
    Settings::SetInt("a", 1);
    EXPECT_EQ(Settings::GetInt("a"), 1);
    // Still the same one error: after Open, the store works and has nothing more to report.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace hm
