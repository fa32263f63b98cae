// The real PPDs a benchmark compares the description parser with: the PPD files under a folder
// (Debian's PPD packages install theirs under /usr/share/ppd, plain or gzip-compressed; those kept
// in a compressed archive are written out by realppds.py), each with the size of its text, and a
// sample of those near in size to a description. A size that no real PPD comes near is reported
// as such: a PPD made up to fill the gap would measure something else (libcups parses one made of
// a single long group of options much more slowly than a real one).
#pragma once
#include <algorithm>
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

// Up to `count` of the PPDs whose text size differs from `bytes` by at most `tolerance` (a fraction
// of `bytes`), spread evenly over them in the order of their paths, so that the sample holds
// several makers' files rather than the one family whose sizes happen to be nearest: libcups reads
// two real PPDs of one size at speeds a third apart.
inline std::vector<RealPpd> PpdsNear(const std::vector<RealPpd>& ppds, uint64_t bytes, double tolerance, size_t count) {
    std::vector<RealPpd> near;
    for (const RealPpd& ppd : ppds) {
        if (std::fabs(double(ppd.bytes) - double(bytes)) <= tolerance * double(bytes)) near.push_back(ppd);
    }
    std::sort(near.begin(), near.end(), [](const RealPpd& a, const RealPpd& b) { return a.path < b.path; });
    if (near.size() <= count) return near;
    std::vector<RealPpd> sample;
    for (size_t i = 0; i < count; ++i) sample.push_back(near[i * near.size() / count]);
    return sample;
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
