// QMTPluginUtil: an installed driver's settings, kept in one store file per printer.
#include "qmt/deviceinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 120 bytes become 240 hex digits, so with ".drv" and the temporary ".tmp" the file name is 248
// characters, inside the 255-byte limit common to Linux file systems. Raising this limit past 123
// would break that.
constexpr size_t kMaxPrinterName = 120;   // the store file name is the name in hexadecimal
constexpr size_t kMaxKey = 64;
constexpr size_t kMaxGenericText = 1024;
// Used both when a value is put and when a store is read back. Lowering it would make read_store
// reject whole stores that already hold a higher index.
constexpr int kMaxIndex = 999;

// Empty means no folder was set; Root() then falls back to the environment or the default.
std::string g_root;

// The digits are lower case because bytes_of accepts no upper-case ones. Reading the bytes as
// unsigned char keeps c >> 4 within 0 to 15 for bytes above 0x7F.
std::string hex_of(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Inverse of hex_of. Empty input gives an empty result and true, which is how empty texts survive
// the store. When a bad digit is met, out keeps the bytes decoded so far, so callers must use it
// only on true.
bool bytes_of(const std::string& hex, std::string* out) {
    if (hex.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (int j = 0; j < 2; ++j) {
            char c = hex[i + j];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        *out += static_cast<char>(v);
    }
    return true;
}

// Takes the text only if strtoll consumes it to the end and the value lies in lo to hi: "12"
// passes, "12x" stops at x and fails. errno must be cleared first, since strtoll reports overflow
// through it and does not reset it on success.
bool parse_int(const std::string& text, long long lo, long long hi, long long* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// One store file in memory. Settings are keyed by name and index, with numbers and texts in
// separate maps, so the same key can hold both a number and a text. The header fields keep these
// initial values when the file has no line for them.
struct StoreImage {
    int jobType = 0;
    uint32_t structVersion = 0;
    bool saved = false;
    std::map<std::pair<std::string, int>, int> numbers;
    std::map<std::pair<std::string, int>, std::string> texts;
};

// Parses strictly: one unknown tag or malformed field fails the whole read with QMT_E_STORE_IO. By
// then img may be partly filled, so callers drop it unless the result is QMT_OK. If a setting
// occurs twice, the later line wins.
int read_store(const std::string& file, StoreImage* img) {
    if (file.empty()) return QMT_E_NOT_INSTALLED;
    std::ifstream in(file, std::ios::binary);
    if (!in) return QMT_E_NOT_INSTALLED;
    std::string line;
    if (!std::getline(in, line) || line != "QMTDRV 1") return QMT_E_STORE_IO;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag, a, b, c;
        // Fields absent from the line stay empty. For an "S" line that means an empty text, while
        // an "N" line without a value is rejected by parse_int.
        ls >> tag >> a >> b >> c;
        long long v = 0, idx = 0;
        std::string key, text;
        if (tag == "jobtype" && parse_int(a, 0, 99, &v)) img->jobType = static_cast<int>(v);
        else if (tag == "structversion" && parse_int(a, 0, 0xFFFFFFFFLL, &v)) img->structVersion = static_cast<uint32_t>(v);
        else if (tag == "saved" && parse_int(a, 0, 1, &v)) img->saved = v == 1;
        else if (tag == "N" && bytes_of(a, &key) && parse_int(b, 0, kMaxIndex, &idx) &&
                 parse_int(c, INT32_MIN, INT32_MAX, &v))
            img->numbers[{key, static_cast<int>(idx)}] = static_cast<int>(v);
        else if (tag == "S" && bytes_of(a, &key) && parse_int(b, 0, kMaxIndex, &idx) && bytes_of(c, &text))
            img->texts[{key, static_cast<int>(idx)}] = text;
        else
            return QMT_E_STORE_IO;
    }
    return QMT_OK;
}

// Writes the complete image, so whatever img lacks is gone from the store afterwards. The tags and
// ranges must stay in step with read_store, which refuses what it does not know.
int write_store(const std::string& file, const StoreImage& img) {
    if (file.empty()) return QMT_E_NOT_INSTALLED;
    std::error_code ec;
    // An error here is not checked on its own; if the folder cannot be made, opening the temporary
    // file below fails and reports it.
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::ostringstream out;
    out << "QMTDRV 1\n"
        << "jobtype " << img.jobType << "\n"
        << "structversion " << img.structVersion << "\n"
        << "saved " << (img.saved ? 1 : 0) << "\n";
    for (const auto& [k, v] : img.numbers) out << "N " << hex_of(k.first) << ' ' << k.second << ' ' << v << "\n";
    for (const auto& [k, v] : img.texts)
        out << "S " << hex_of(k.first) << ' ' << k.second << ' ' << (v.empty() ? "" : hex_of(v)) << "\n";
    // The image goes to a temporary file in the same folder and is then renamed over the store. A
    // failed write thus leaves the earlier store in place, and the inner block makes sure the
    // stream is closed before the rename.
    std::string tmp = file + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return QMT_E_STORE_IO;
        f << out.str();
        // Pushes buffered data out so that a full disk shows in the stream state before the check,
        // not later in the destructor where it would go unnoticed.
        f.flush();
        if (!f) {
            f.close();
            fs::remove(tmp, ec);
            return QMT_E_STORE_IO;
        }
    }
    ::chmod(tmp.c_str(), 0600);
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return QMT_E_STORE_IO;
    }
    return QMT_OK;
}

// Accepts 1 to 64 bytes. The null check matters because the callers build a std::string from the
// key right after it.
bool valid_key(const char* key) {
    return key && *key && std::strlen(key) <= kMaxKey;
}
bool valid_index(int index) { return index >= 0 && index <= kMaxIndex; }
// Empty text counts as digits, so the password setters that use this check also accept an empty
// password.
bool is_digits(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}
bool is_printable_ascii(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x20 || *p > 0x7E) return false;
    return true;
}

// ---- password protection -----------------------------------------------------------------
// Passwords never reach the store in the clear: they are enciphered with ChaCha20 under a
// random key that lives beside the stores in an owner-only file, with a fresh nonce per value.

uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Produces one 64-byte keystream block from key, nonce and counter. The same three inputs give the
// same block, which is why protect draws a new nonce for each value.
void chacha_block(const uint32_t key[8], const uint32_t nonce[3], uint32_t counter, uint8_t out[64]) {
    uint32_t s[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574, key[0], key[1], key[2], key[3],
                      key[4], key[5], key[6], key[7], counter, nonce[0], nonce[1], nonce[2]};
    uint32_t x[16];
    std::memcpy(x, s, sizeof x);
    auto qr = [&](int a, int b, int c, int d) {
        x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 16);
        x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 12);
        x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 8);
        x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 7);
    };
    // Each pass runs four quarter rounds down the columns and four along the diagonals, so ten
    // passes make the 20 rounds.
    for (int i = 0; i < 10; ++i) {
        qr(0, 4, 8, 12); qr(1, 5, 9, 13); qr(2, 6, 10, 14); qr(3, 7, 11, 15);
        qr(0, 5, 10, 15); qr(1, 6, 11, 12); qr(2, 7, 8, 13); qr(3, 4, 9, 14);
    }
    // Adding the starting state back keeps the rounds from simply being run in reverse to recover
    // the key. The words are written out low byte first, whatever the byte order of the machine.
    for (int i = 0; i < 16; ++i) {
        uint32_t v = x[i] + s[i];
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<uint8_t>(v >> (8 * j));
    }
}

// XORs the data in place with the keystream, so the same call both enciphers and deciphers. The
// length does not change.
void chacha_xor(const uint8_t key[32], const uint8_t nonce[12], std::string* data) {
    uint32_t k[8], n[3];
    // The top byte is widened to uint32_t before the shift, because a byte of 128 or more shifted
    // by 24 would overflow int.
    for (int i = 0; i < 8; ++i) k[i] = key[i * 4] | key[i * 4 + 1] << 8 | key[i * 4 + 2] << 16 | uint32_t(key[i * 4 + 3]) << 24;
    for (int i = 0; i < 3; ++i) n[i] = nonce[i * 4] | nonce[i * 4 + 1] << 8 | nonce[i * 4 + 2] << 16 | uint32_t(nonce[i * 4 + 3]) << 24;
    uint8_t block[64];
    for (size_t i = 0; i < data->size(); ++i) {
        // A new block is made at each 64-byte boundary, with the counter starting at 1: bytes 0 to
        // 63 use counter 1, bytes 64 to 127 counter 2. Changing the start value would make stored
        // passwords unreadable.
        if (i % 64 == 0) chacha_block(k, n, static_cast<uint32_t>(1 + i / 64), block);
        (*data)[i] = static_cast<char>((*data)[i] ^ block[i % 64]);
    }
}

bool random_bytes(uint8_t* out, size_t n) {
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t got = 0;
    // read may deliver fewer bytes than asked, so the loop goes on until n are there. An error or
    // end of file ends it early and the function answers false.
    while (got < n) {
        ssize_t r = ::read(fd, out + got, n - got);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    return got == n;
}

// Reads the 32-byte key, creating it on first use. The key is shared by the stores under one root:
// stores moved to another folder need this file with them, and passwords sealed under a deleted
// key cannot be recovered.
bool protection_key(uint8_t key[32]) {
    std::string file = QmtDriverStore::Root() + "/.qmtkey";
    std::error_code ec;
    fs::create_directories(QmtDriverStore::Root(), ec);
    // Normally the first pass either reads the existing key or creates one, and the second pass
    // reads back what was created. If another process creates the file between the two opens, the
    // second pass reads that one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ssize_t r = ::read(fd, key, 32);
            ::close(fd);
            return r == 32;
        }
        // O_EXCL lets a single creator win, so two processes starting together cannot overwrite
        // each other's key. The owner-only mode applies from the moment the file exists.
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) continue;  // made by someone else meanwhile: read theirs
        uint8_t fresh[32];
        bool ok = random_bytes(fresh, 32) && ::write(fd, fresh, 32) == 32;
        ::close(fd);
        // An incomplete key file is removed; left behind, it would fail the 32-byte check at each
        // later call.
        if (!ok) {
            ::unlink(file.c_str());
            return false;
        }
    }
    return false;
}

// Builds "P1:", then 24 hex digits of nonce, then the enciphered bytes in hex. A 4-character
// password gives 3 + 24 + 8 = 35 characters. Because the nonce is fresh, sealing the same password
// twice gives different texts, so sealed texts cannot be compared for equality.
int protect(const std::string& clear, std::string* out) {
    uint8_t key[32], nonce[12];
    if (!protection_key(key) || !random_bytes(nonce, sizeof nonce)) return QMT_E_STORE_IO;
    std::string data = clear;
    chacha_xor(key, nonce, &data);
    *out = "P1:" + hex_of(std::string(reinterpret_cast<char*>(nonce), sizeof nonce)) + hex_of(data);
    return QMT_OK;
}

}  // namespace

// ---- store control ---------------------------------------------------------------------------

void QmtDriverStore::SetRoot(const std::string& folder) { g_root = folder; }
// A folder given to SetRoot comes first, then a non-empty QMT_DRIVER_STORE, then "qmt-drivers"
// relative to the working directory. It is worked out at each call, so changing the root takes
// effect at once.
std::string QmtDriverStore::Root() {
    if (!g_root.empty()) return g_root;
    const char* env = std::getenv("QMT_DRIVER_STORE");
    return env && *env ? env : "qmt-drivers";
}
// Hexadecimal keeps slashes and other special characters out of the path: "Lab 1" becomes
// 4c61622031.drv. A null, empty or over-long name gives an empty path, which read_store and
// write_store answer with QMT_E_NOT_INSTALLED.
std::string QmtDriverStore::FileOf(const char* printerName) {
    if (!printerName || !*printerName || std::strlen(printerName) > kMaxPrinterName) return {};
    return Root() + "/" + hex_of(printerName) + ".drv";
}
// Replaces an existing store for the printer, dropping its settings. The saved flag stays false,
// so Load answers QMT_E_LOADED_DEFAULTS until Save has run once. The job type range must match the
// one read_store accepts.
int QmtDriverStore::Install(const char* printerName, int jobType, uint32_t structVersion) {
    if (!printerName) return QMT_E_NULL_ARG;
    std::string file = FileOf(printerName);
    if (file.empty() || jobType < 0 || jobType > 99) return QMT_E_DRIVER_REFUSED;
    StoreImage img;
    img.jobType = jobType;
    img.structVersion = structVersion;
    // These numbers are seeded at index 0 so that their getters find a value after installation
    // instead of answering QMT_E_NOT_SET. Texts need no seeding, since get_text treats a missing
    // one as empty.
    for (const auto& [k, v] : std::initializer_list<std::pair<const char*, int>>{
             {"Driver_DuplexPrint", 1}, {"Driver_NupType", 0}, {"Driver_NupNumber", 1},
             {"Driver_InputTray", 0}, {"Driver_Copies", 1}, {"Driver_ColorMode", 0},
             {"Driver_PopupAccountType", 0}, {"Driver_UserIDType", 0}, {"Driver_DispBeforeSetting", 0},
             {"Driver_DispUserIDAsterisk", 1}, {"Driver_DispAccountIDAsterisk", 1},
             {"Driver_DualColorPrint", 0}, {"Driver_DualColorMode", 0}, {"Driver_FAXNumberType", 0},
             {"Driver_FAXLineType", 0}, {"OptionTrayModule", 0}, {"HCFType", 0}})
        img.numbers[{k, 0}] = v;
    return write_store(file, img);
}
bool QmtDriverStore::IsInstalled(const char* printerName) {
    std::string file = FileOf(printerName);
    return !file.empty() && fs::exists(file);
}

// Checks the length and character set, not the form: host names and both IP notations pass,
// including a zone after %, while spaces and slashes do not. Nothing is resolved or contacted.
bool QmtIsValidAddressText(const char* address) {
    if (!address) return false;
    size_t n = std::strlen(address);
    if (n == 0 || n > 255 || address[0] == '-' || address[0] == '.') return false;
    for (size_t i = 0; i < n; ++i) {
        char c = address[i];
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == ':' || c == '-' || c == '%' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// ---- CQMTDeviceInfoZRN_DMA -------------------------------------------------------------------

CQMTDeviceInfoZRN_DMA::CQMTDeviceInfoZRN_DMA(const char* printerName)
    : m_printerName(printerName ? printerName : "") {}
CQMTDeviceInfoZRN_DMA::~CQMTDeviceInfoZRN_DMA() = default;

// Reads into a local image first, so a failed load leaves the values held before. A successful one
// replaces them, dropping changes not yet saved.
int CQMTDeviceInfoZRN_DMA::Load(bool readOnly, int infoType, int accessType) {
    StoreImage img;
    int rc = read_store(QmtDriverStore::FileOf(m_printerName.c_str()), &img);
    if (rc != QMT_OK) return rc;
    m_numbers = std::move(img.numbers);
    m_texts = std::move(img.texts);
    m_jobType = img.jobType;
    m_structVersion = img.structVersion;
    m_readOnly = readOnly;
    m_infoType = infoType;
    m_loaded = true;
    // Both answers leave the object loaded, so a caller must not treat QMT_E_LOADED_DEFAULTS as a
    // failed open.
    return img.saved ? QMT_OK : QMT_E_LOADED_DEFAULTS;
}

// Writes back everything held since Load, not just the changes, and so overwrites what was put in
// the store meanwhile. After ExecADC, load again before saving, or its findings are lost.
int CQMTDeviceInfoZRN_DMA::Save() {
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    if (m_readOnly) return QMT_E_READ_ONLY;
    StoreImage img;
    img.jobType = m_jobType;
    img.structVersion = m_structVersion;
    img.saved = true;
    img.numbers = m_numbers;
    img.texts = m_texts;
    return write_store(QmtDriverStore::FileOf(m_printerName.c_str()), img);
}

// Works on the store file directly: it needs no earlier Load and leaves the held values as they
// are. The saved flag is carried over unchanged, so a run on a new store does not make it count as
// saved.
int CQMTDeviceInfoZRN_DMA::ExecADC(const char* address, const char* community) {
    if (!address || !community) return QMT_E_NULL_ARG;
    if (!QmtIsValidAddressText(address)) return QMT_E_BAD_ADDRESS;
    if (!*community || std::strlen(community) > 64 || !is_printable_ascii(community)) return QMT_E_DRIVER_REFUSED;
    // The configuration run writes its findings into the saved settings; the caller loads again
    // to see them.
    std::string file = QmtDriverStore::FileOf(m_printerName.c_str());
    StoreImage img;
    int rc = read_store(file, &img);
    if (rc != QMT_OK) return rc;
    img.numbers[{"ADCResult", 0}] = 1;
    img.texts[{"ADCAddress", 0}] = address;
    rc = write_store(file, img);
    if (rc == QMT_OK) m_adcRunning = true;
    return rc;
}

int CQMTDeviceInfoZRN_DMA::Termination() {
    m_adcRunning = false;
    return QMT_OK;
}

int CQMTDeviceInfoZRN_DMA::GetPrinterDriverStructVersion(uint32_t* out) const {
    if (!out) return QMT_E_NULL_ARG;
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    *out = m_structVersion;
    return QMT_OK;
}
int CQMTDeviceInfoZRN_DMA::GetDriverJobType(int* out) const {
    if (!out) return QMT_E_NULL_ARG;
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    *out = m_jobType;
    return QMT_OK;
}

// A missing number answers QMT_E_NOT_SET and leaves out untouched, unlike get_text, where a
// missing text reads as empty.
int CQMTDeviceInfoZRN_DMA::get_number(const char* key, int index, int* out) const {
    if (!out) return QMT_E_NULL_ARG;
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    if (!valid_key(key) || !valid_index(index)) return QMT_E_DRIVER_REFUSED;
    auto it = m_numbers.find({key, index});
    if (it == m_numbers.end()) return QMT_E_NOT_SET;
    *out = it->second;
    return QMT_OK;
}
// length goes in as the buffer size and comes out as the text length. For "abc", a size of 3
// answers QMT_E_BUFFER_SMALL with length 4; a size of 4 copies the text with its terminator and
// sets length to 3. Reset length before using the buffer again. The buffer must not be null even
// when just asking for the size.
int CQMTDeviceInfoZRN_DMA::get_text(const char* key, int index, char* buffer, int* length) const {
    if (!buffer || !length) return QMT_E_NULL_ARG;
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    if (!valid_key(key) || !valid_index(index)) return QMT_E_DRIVER_REFUSED;
    auto it = m_texts.find({key, index});
    const std::string text = it == m_texts.end() ? std::string() : it->second;
    // The negative case is tested first, since the cast to size_t would turn it into a huge size.
    if (*length < 0 || static_cast<size_t>(*length) <= text.size()) {
        *length = static_cast<int>(text.size() + 1);
        return QMT_E_BUFFER_SMALL;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<int>(text.size());
    return QMT_OK;
}
// Changes the held value alone; the store file sees it at the next Save. Value ranges are the
// business of the calling setters, while load state, read-only mode, key and index are checked
// here for them.
int CQMTDeviceInfoZRN_DMA::put_number(const char* key, int index, int value) {
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    if (m_readOnly) return QMT_E_READ_ONLY;
    if (!valid_key(key) || !valid_index(index)) return QMT_E_DRIVER_REFUSED;
    m_numbers[{key, index}] = value;
    return QMT_OK;
}
int CQMTDeviceInfoZRN_DMA::put_text(const char* key, int index, const std::string& text) {
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    if (m_readOnly) return QMT_E_READ_ONLY;
    if (!valid_key(key) || !valid_index(index) || text.size() > kMaxGenericText) return QMT_E_DRIVER_REFUSED;
    m_texts[{key, index}] = text;
    return QMT_OK;
}
// The limit of 12 applies to the clear text; the sealed form is at most 3 + 24 + 24 = 51
// characters, well below the limit in put_text. Load state and read-only mode are checked before
// sealing, so a refused call does not create a key file.
int CQMTDeviceInfoZRN_DMA::put_protected(const char* key, const char* text) {
    if (!text) return QMT_E_NULL_ARG;
    if (!m_loaded) return QMT_E_NO_DRIVER_INFO;
    if (m_readOnly) return QMT_E_READ_ONLY;
    if (std::strlen(text) > 12) return QMT_E_DRIVER_REFUSED;
    std::string sealed;
    int rc = protect(text, &sealed);
    return rc != QMT_OK ? rc : put_text(key, 0, sealed);
}

// Takes the text that the Encrypt getters return. Empty input means no password was set and gives
// an empty result with QMT_OK. out is cleared before decoding, so after a malformed text it is
// empty rather than stale.
int CQMTDeviceInfoZRN_DMA::UnprotectPassword(const char* protectedText, std::string* out) {
    if (!protectedText || !out) return QMT_E_NULL_ARG;
    std::string t = protectedText;
    out->clear();
    if (t.empty()) return QMT_OK;
    std::string nonce, data;
    // The size check must come before the substr calls: prefix and nonce take 27 characters, and
    // substr(27) throws on a shorter text.
    if (t.rfind("P1:", 0) != 0 || t.size() < 3 + 24 || !bytes_of(t.substr(3, 24), &nonce) ||
        !bytes_of(t.substr(27), &data))
        return QMT_E_DRIVER_REFUSED;
    uint8_t key[32];
    if (!protection_key(key)) return QMT_E_STORE_IO;
    chacha_xor(key, reinterpret_cast<const uint8_t*>(nonce.data()), &data);
    *out = data;
    return QMT_OK;
}

int CQMTDeviceInfoZRN_DMA::get_driver_info(const char* key, int* value, int index) const {
    if (!key) return QMT_E_NULL_ARG;
    return get_number(key, index, value);
}
int CQMTDeviceInfoZRN_DMA::get_driver_info(const char* key, char* buffer, int* length, int index) const {
    if (!key) return QMT_E_NULL_ARG;
    return get_text(key, index, buffer, length);
}
int CQMTDeviceInfoZRN_DMA::set_driver_info(const char* key, int value, int index) {
    if (!key) return QMT_E_NULL_ARG;
    return put_number(key, index, value);
}
int CQMTDeviceInfoZRN_DMA::set_driver_info(const char* key, const char* text, int index) {
    if (!key || !text) return QMT_E_NULL_ARG;
    // No password reaches the store in the clear, whichever way it comes.
    size_t n = std::strlen(key);
    // Compares the last 8 characters, the length of "Password": "Driver_UserIDPassword" is sealed,
    // "Model_PasswordMin" is stored as plain text. A text that is already sealed has at least 27
    // characters and is refused by the limit of 12, so unprotect it before writing it back.
    if (n >= 8 && std::strcmp(key + n - 8, "Password") == 0) {
        // put_protected stores at index 0, so another index is refused rather than silently
        // redirected.
        if (index != 0) return QMT_E_DRIVER_REFUSED;
        return put_protected(key, text);
    }
    return put_text(key, index, text);
}

// Returns from the calling function, so it fits only functions that answer an int result code. It
// evaluates v twice and expands to a bare if, so pass a plain variable and do not place it
// directly before an else. It runs ahead of the load check, so a bad value is refused even when
// nothing is loaded.
#define QMT_RANGE(v, lo, hi) \
    if ((v) < (lo) || (v) > (hi)) return QMT_E_DRIVER_REFUSED

int CQMTDeviceInfoZRN_DMA::SetFAXType(int value) { QMT_RANGE(value, 0, 2); return put_number("Model_FAXType", 0, value); }
// Stores 1 or 0 per table entry, depending on whether its bit is in flags. With flags 0x5, an
// entry with bit 0x4 and option 7 sets "DDMOption7" to 1, and one with bit 0x2 stores 0. A null
// table is accepted when count is 0.
int CQMTDeviceInfoZRN_DMA::SetDDMOption(uint32_t flags, const QMTDdmOptionEntry* table, int count) {
    if (!table && count > 0) return QMT_E_NULL_ARG;
    QMT_RANGE(count, 0, 64);
    for (int i = 0; i < count; ++i) {
        std::string key = "DDMOption" + std::to_string(table[i].driverOption);
        int rc = put_number(key.c_str(), 0, (flags & table[i].flagBit) ? 1 : 0);
        if (rc != QMT_OK) return rc;
    }
    return QMT_OK;
}
int CQMTDeviceInfoZRN_DMA::SetSipFAX(bool value) { return put_number("Model_SipFAX", 0, value ? 1 : 0); }
// Two 16-bit halves in one value: the upper must not be 0, the lower must be 1 to 9999. 0x000103E7
// holds 1 and 999 and is stored as 66535. An upper half of 0x8000 or more is stored as a negative
// int, so read it back as unsigned before splitting.
int CQMTDeviceInfoZRN_DMA::SetFAXNumEntryRange(uint32_t value) {
    if ((value >> 16) == 0 || (value & 0xFFFF) == 0 || (value & 0xFFFF) > 9999) return QMT_E_DRIVER_REFUSED;
    return put_number("Model_FAXNumEntryRange", 0, static_cast<int>(value));
}
int CQMTDeviceInfoZRN_DMA::SetExtensionPort(bool value) { return put_number("Model_ExtensionPort", 0, value ? 1 : 0); }
int CQMTDeviceInfoZRN_DMA::SetNetworkAddressIPv6(const char* address) {
    if (!address) return QMT_E_NULL_ARG;
    // Empty text skips the address check and so clears the stored address.
    if (*address && !QmtIsValidAddressText(address)) return QMT_E_BAD_ADDRESS;
    return put_text("Model_NetworkAddress", 0, address);
}
int CQMTDeviceInfoZRN_DMA::SetPaperSizeGroup(int value) { QMT_RANGE(value, 0, 4); return put_number("Model_PaperSizeGroup", 0, value); }
int CQMTDeviceInfoZRN_DMA::Set8K16KPaperSize(int value) { QMT_RANGE(value, 0, 1); return put_number("Model_8K16KPaperSize", 0, value); }
// The upper bound equals the longest password put_protected accepts; a higher minimum could not be
// met.
int CQMTDeviceInfoZRN_DMA::SetPaswordMin(int value) { QMT_RANGE(value, 0, 12); return put_number("Model_PasswordMin", 0, value); }
int CQMTDeviceInfoZRN_DMA::SetCustomUserPrompt(int value) { QMT_RANGE(value, 0, 3); return put_number("Model_CustomUserPrompt", 0, value); }
int CQMTDeviceInfoZRN_DMA::SetDisableFAXDialog(bool value) { return put_number("DisableFAXDialog", 0, value ? 1 : 0); }
int CQMTDeviceInfoZRN_DMA::SetFAXOptionForNumberType(int value) { QMT_RANGE(value, 0, 2); return put_number("FAXOptionForNumberType", 0, value); }
// The index is passed through, so a separate value can be kept for each index from 0 to 999;
// put_number refuses others.
int CQMTDeviceInfoZRN_DMA::SetFAXNumberType(int value, int index) { QMT_RANGE(value, 0, 2); return put_number("Driver_FAXNumberType", index, value); }
int CQMTDeviceInfoZRN_DMA::SetFAXLineType(int value, int index) { QMT_RANGE(value, 0, 3); return put_number("Driver_FAXLineType", index, value); }
int CQMTDeviceInfoZRN_DMA::SetFAXRecipientNumber(const char* text, int index) {
    if (!text) return QMT_E_NULL_ARG;
    if (std::strlen(text) > 128 || !is_printable_ascii(text)) return QMT_E_DRIVER_REFUSED;
    return put_text("Driver_FAXRecipientNumber", index, text);
}

int CQMTDeviceInfoZRN_DMA::SetDuplex(int value) { QMT_RANGE(value, 1, 3); return put_number("Driver_DuplexPrint", 0, value); }
// Both values are checked before either is stored, so a refused count does not leave a new type
// beside the old number.
int CQMTDeviceInfoZRN_DMA::SetNup(int nupType, int nupNumber) {
    QMT_RANGE(nupType, 0, 6);
    if (nupNumber != 1 && nupNumber != 2 && nupNumber != 4 && nupNumber != 8 && nupNumber != 16 && nupNumber != 32)
        return QMT_E_DRIVER_REFUSED;
    int rc = put_number("Driver_NupType", 0, nupType);
    return rc != QMT_OK ? rc : put_number("Driver_NupNumber", 0, nupNumber);
}
int CQMTDeviceInfoZRN_DMA::GetDriverInfoNupType(int* out) const { return get_number("Driver_NupType", 0, out); }
int CQMTDeviceInfoZRN_DMA::GetOptionTrayModule(int* out) const { return get_number("OptionTrayModule", 0, out); }
int CQMTDeviceInfoZRN_DMA::GetHCFType(int* out) const { return get_number("HCFType", 0, out); }
int CQMTDeviceInfoZRN_DMA::GetPopupAccountType(int* out) const { return get_number("Driver_PopupAccountType", 0, out); }
int CQMTDeviceInfoZRN_DMA::SetPopupAccountType(int value) { QMT_RANGE(value, 0, 3); return put_number("Driver_PopupAccountType", 0, value); }
int CQMTDeviceInfoZRN_DMA::GetUserIDType(int* out) const { return get_number("Driver_UserIDType", 0, out); }
int CQMTDeviceInfoZRN_DMA::SetUserIDType(int value) { QMT_RANGE(value, 0, 1); return put_number("Driver_UserIDType", 0, value); }
int CQMTDeviceInfoZRN_DMA::GetDispBeforeSetting(int* out) const { return get_number("Driver_DispBeforeSetting", 0, out); }
int CQMTDeviceInfoZRN_DMA::SetDispBeforeSetting(bool value) { return put_number("Driver_DispBeforeSetting", 0, value ? 1 : 0); }
int CQMTDeviceInfoZRN_DMA::GetDispUserIDAsterisk(int* out) const { return get_number("Driver_DispUserIDAsterisk", 0, out); }
int CQMTDeviceInfoZRN_DMA::SetDispUserIDAsterisk(bool value) { return put_number("Driver_DispUserIDAsterisk", 0, value ? 1 : 0); }
int CQMTDeviceInfoZRN_DMA::GetDispAccountIDAsterisk(int* out) const { return get_number("Driver_DispAccountIDAsterisk", 0, out); }
int CQMTDeviceInfoZRN_DMA::SetDispAccountIDAsterisk(bool value) { return put_number("Driver_DispAccountIDAsterisk", 0, value ? 1 : 0); }
int CQMTDeviceInfoZRN_DMA::GetUserID(char* buffer, int* length) const { return get_text("Driver_UserID", 0, buffer, length); }
int CQMTDeviceInfoZRN_DMA::SetUserID(const char* text) {
    if (!text) return QMT_E_NULL_ARG;
    // The limit counts bytes, so a UTF-8 text with multi-byte characters reaches it with fewer
    // than 32 characters.
    if (std::strlen(text) > 32) return QMT_E_DRIVER_REFUSED;
    return put_text("Driver_UserID", 0, text);
}
int CQMTDeviceInfoZRN_DMA::GetAccountID(char* buffer, int* length) const { return get_text("Driver_AccountID", 0, buffer, length); }
int CQMTDeviceInfoZRN_DMA::SetAccountID(const char* text) {
    if (!text) return QMT_E_NULL_ARG;
    if (std::strlen(text) > 32) return QMT_E_DRIVER_REFUSED;
    return put_text("Driver_AccountID", 0, text);
}
int CQMTDeviceInfoZRN_DMA::GetChargeUserID(char* buffer, int* length) const { return get_text("Driver_ChargeUserID", 0, buffer, length); }
int CQMTDeviceInfoZRN_DMA::SetChargeUserID(const char* text) {
    if (!text) return QMT_E_NULL_ARG;
    if (std::strlen(text) > 24) return QMT_E_DRIVER_REFUSED;
    return put_text("Driver_ChargeUserID", 0, text);
}
int CQMTDeviceInfoZRN_DMA::Get2ColorPrint(int* out) const { return get_number("Driver_DualColorPrint", 0, out); }
int CQMTDeviceInfoZRN_DMA::Set2ColorPrint(int value) { return put_number("Driver_DualColorPrint", 0, value); }
int CQMTDeviceInfoZRN_DMA::GetDualColorMode(int* out) const { return get_number("Driver_DualColorMode", 0, out); }
int CQMTDeviceInfoZRN_DMA::SetDualColorMode(int value) { return put_number("Driver_DualColorMode", 0, value); }

// Returns the sealed text, not the password; pass it to UnprotectPassword for the clear one. A
// 52-byte buffer holds the longest text SetConfidentialPasswordEncrypt stores, terminator
// included.
int CQMTDeviceInfoZRN_DMA::GetConfidentialPasswordEncrypt(char* buffer, int* length) const {
    return get_text("Driver_ConfidentialPassword", 0, buffer, length);
}
int CQMTDeviceInfoZRN_DMA::SetConfidentialPasswordEncrypt(const char* text) {
    // A null text skips the digit check, which would dereference it, and gets QMT_E_NULL_ARG from
    // put_protected.
    if (text && !is_digits(text)) return QMT_E_DRIVER_REFUSED;
    return put_protected("Driver_ConfidentialPassword", text);
}
int CQMTDeviceInfoZRN_DMA::GetUserIDPasswordEncrypt(char* buffer, int* length) const {
    return get_text("Driver_UserIDPassword", 0, buffer, length);
}
// Unlike the confidential and charge passwords, this one may hold characters other than digits;
// the 12-byte limit still applies.
int CQMTDeviceInfoZRN_DMA::SetUserIDPasswordEncrypt(const char* text) {
    return put_protected("Driver_UserIDPassword", text);
}
int CQMTDeviceInfoZRN_DMA::GetChargeUserIDPasswordEncrypt(char* buffer, int* length) const {
    return get_text("Driver_ChargeUserIDPassword", 0, buffer, length);
}
int CQMTDeviceInfoZRN_DMA::SetChargeUserIDPasswordEncrypt(const char* text) {
    if (text && !is_digits(text)) return QMT_E_DRIVER_REFUSED;
    return put_protected("Driver_ChargeUserIDPassword", text);
}
