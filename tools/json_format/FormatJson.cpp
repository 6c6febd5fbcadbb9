// hm_format_json [--check] PATH...: puts content JSON files in their canonical form (JsonFormat.h).
// A folder stands for every .json file below it. With --check nothing is written; each file that is
// not in the form is named and the exit code is 1. A file that cannot be read or parsed is named with
// the reason, left untouched, and makes the exit code 2.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/json_format/JsonFormat.h"

namespace fs = std::filesystem;

namespace {

// Hands `code` back so that main can print the help and return in one expression: 0 when help was
// asked for, 2 on misuse.
int Usage(std::ostream& out, int code) {
    out << "usage: hm_format_json [--check] FILE_OR_FOLDER...\n"
           "  puts every .json file named (or below a folder named) in the canonical content form;\n"
           "  --check changes nothing and lists the files that are not in that form\n";
    return code;
}

bool ReadAll(const fs::path& file, std::string& text) {
    // Binary mode keeps the line endings as they are on disk, since main compares the text with
    // the canonical form byte for byte. An empty file reads as empty text and is then rejected by
    // the parser.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return static_cast<bool>(in) || in.eof();
}

// Written beside the file and renamed over it, so that an interrupted run never leaves half a file.
bool WriteAll(const fs::path& file, const std::string& text, std::string& reason) {
    // The temporary file stays in the same folder so that the rename does not have to cross file
    // systems. Its name, such as "a.json.formatting", does not end in ".json", so a later folder
    // walk passes over a leftover.
    fs::path tmp = file;
    tmp += ".formatting";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed by hand before the test, because the last buffered bytes may fail only now and
        // the destructor would not report it.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(tmp, ignored);
            return reason = "cannot be written", false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return reason = "cannot be replaced: " + ec.message(), false;
    }
    return true;
}

int FirstDifferentLine(const std::string& a, const std::string& b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return 1 + static_cast<int>(std::count(a.begin(), ia, '\n'));
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options may stand between paths. An argument that begins with "-" is never taken as a
        // path.
        if (arg == "--check")
            check = true;
        else if (arg == "-h" || arg == "--help")
            return Usage(std::cout, 0);
        else if (arg.starts_with("-"))
            return Usage(std::cerr << "unknown option " << arg << "\n", 2);
        else
            inputs.emplace_back(arg);
    }
    if (inputs.empty()) return Usage(std::cerr, 2);

    std::vector<fs::path> files;
    int failed = 0;
    for (const fs::path& in : inputs) {
        std::error_code ec;
        if (fs::is_directory(in, ec)) {
            // The error_code forms report an unreadable folder instead of throwing. Files found
            // before the error are still processed, and the failure shows in the exit code.
            for (auto it = fs::recursive_directory_iterator(in, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
            if (ec) std::cerr << in.string() << ": cannot be listed: " << ec.message() << "\n", ++failed;
        } else if (fs::is_regular_file(in, ec)) {
            // A file named directly is taken whatever its extension.
            files.push_back(in);
        } else {
            std::cerr << in.string() << ": no such file or folder\n";
            ++failed;
        }
    }
    // Sorting gives a steady order of messages and brings equal paths together for unique. A file
    // named both alone and through its folder is then handled once, provided both spellings match:
    // "a.json" and "./a.json" stay two entries.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    int different = 0;
    for (const fs::path& file : files) {
        std::string text;
        if (!ReadAll(file, text)) {
            std::cerr << file.string() << ": cannot be read\n";
            ++failed;
            continue;
        }
        std::string canonical;
        try {
            canonical = hm::FormatContentJsonText(text);
        } catch (const hm::JsonFormatError& e) {
            std::cerr << file.string() << ": " << e.what() << "\n";
            ++failed;
            continue;
        }
        // A file already in the form is not rewritten, so its modification time stays.
        if (canonical == text) continue;
        ++different;
        if (check) {
            std::cout << file.string() << ": not in the canonical form from line "
                      << FirstDifferentLine(text, canonical) << " (make format-content)\n";
            continue;
        }
        std::string reason;
        if (!WriteAll(file, canonical, reason)) {
            std::cerr << file.string() << ": " << reason << "\n";
            ++failed;
            continue;
        }
        std::cout << "formatted " << file.string() << "\n";
    }
    if (check && different > 0)
        std::cout << different << " of " << files.size() << " files are not in the canonical form\n";
    // Failures outrank differences: with --check, one unreadable file and one unformatted file
    // give 2. Without --check, rewritten files leave the exit code at 0.
    if (failed > 0) return 2;
    return check && different > 0 ? 1 : 0;
}
