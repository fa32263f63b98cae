// The real PPDs a benchmark compares the description parser with: the PPD files under a folder
// (Debian's PPD packages install theirs under /usr/share/ppd, plain or gzip-compressed), each
// with the size of its text, and the one nearest in size to a description. A size that no real
// PPD comes near is reported as such: a PPD made up to fill the gap would measure something else
// (libcups parses one made of a single long group of options much more slowly than a real one).
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace KwBench {

struct RealPpd {
    std::string path;
    uint64_t bytes = 0;       // of its text (a compressed file's size once inflated)
    bool compressed = false;  // gzip
};

// The text size of a gzip file from its trailer (the inflated size modulo 2^32, which a PPD never
// reaches); 0 when the file is not gzip.
inline uint64_t GzipTextSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[2] = {};
    if (!in.read(reinterpret_cast<char*>(magic), 2) || magic[0] != 0x1f || magic[1] != 0x8b) {
        return 0;
    }
    unsigned char trailer[4] = {};
    if (!in.seekg(-4, std::ios::end) || !in.read(reinterpret_cast<char*>(trailer), 4)) {
        return 0;
    }
    return uint64_t(trailer[0]) | uint64_t(trailer[1]) << 8 | uint64_t(trailer[2]) << 16 | uint64_t(trailer[3]) << 24;
}

// Every ".ppd" and ".ppd.gz" file under the folder, at any depth; none when it does not exist.
inline std::vector<RealPpd> FindRealPpds(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<RealPpd> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        const auto endsWith = [&name](const char* suffix) {
            const std::string s(suffix);
            return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
        };
        if (endsWith(".ppd")) {
            std::error_code sizeError;
            const uint64_t bytes = it->file_size(sizeError);
            if (!sizeError && bytes > 0) found.push_back({it->path().string(), bytes, false});
        } else if (endsWith(".ppd.gz")) {
            const uint64_t bytes = GzipTextSize(it->path());
            if (bytes > 0) found.push_back({it->path().string(), bytes, true});
        }
    }
    return found;
}

// The PPD whose text size is nearest to `bytes`, when it differs from it by at most `tolerance`
// (a fraction of `bytes`); null when none is that near.
inline const RealPpd* NearestPpd(const std::vector<RealPpd>& ppds, uint64_t bytes, double tolerance) {
    const RealPpd* best = nullptr;
    double bestDistance = 0;
    for (const RealPpd& ppd : ppds) {
        const double distance = std::fabs(double(ppd.bytes) - double(bytes));
        if (distance <= tolerance * double(bytes) && (!best || distance < bestDistance)) {
            best = &ppd;
            bestDistance = distance;
        }
    }
    return best;
}

// The largest of them; null when there is none.
inline const RealPpd* LargestPpd(const std::vector<RealPpd>& ppds) {
    const RealPpd* largest = nullptr;
    for (const RealPpd& ppd : ppds) {
        if (!largest || ppd.bytes > largest->bytes) largest = &ppd;
    }
    return largest;
}

}  // namespace KwBench
