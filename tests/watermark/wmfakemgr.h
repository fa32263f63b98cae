// A device model manager whose settings are a table of texts that the test sets directly; the
// wm settings start at the sample's defaults. Features named in `refused` take no writes.
#pragma once
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"

namespace KwWmTest {

// Keeps settings in memory as UTF-8 text, with a separate table for those that are raw bytes. The
// typed getters and setters convert to and from that text and go through the string versions, so a
// number written as an integer can be read as a string and the other way round. Tests may also
// edit the tables directly, and the next read sees the change.
class FakeWmMgr : public Kwpf::CDeviceModelMgr {
public:
    std::map<std::string, std::string> values;           // feature -> UTF-8 text
    std::map<std::string, std::vector<BYTE>> bytes;      // byte settings (wmLogfont)
    // Refusal applies to writes only: a feature named here can still be read and keeps its old
    // value.
    std::set<std::string> refused;

    FakeWmMgr() {
        values = {{"wmType", "Text"},           {"wmText", "DRAFT"},        {"wmBitmap", ""},
                  {"wmTimeFormat", "DateAndTime"}, {"wmColor", "255"},    {"wmAngle", "45"},
                  {"wmScale", "100"},           {"wmDensity", "50"},        {"wmPosition", "Center"},
                  {"wmHorizontal", "0"},        {"wmVertical", "0"},        {"wmBorder", "Off"},
                  {"wmRepeatOnWholePage", "Off"}};
        // This setting is in the byte table alone, so the text and integer getters fail for it.
        bytes["wmLogfont"].assign(92, 0);
    }

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        const auto found = values.find(feature);
        if (found == values.end()) return E_FAIL;
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        std::string text;
        if (FAILED(GetOptionString(feature, text))) return E_FAIL;
        option = Kwpf::Utf8ToWString(text);
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        std::string text;
        if (FAILED(GetOptionString(feature, text))) return E_FAIL;
        // Text that does not start with a number gives 0 and still succeeds, so "Center" reads as
        // 0 while "45" reads as 45.
        value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
        return S_OK;
    }
    HRESULT GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
        const auto found = bytes.find(feature);
        // On entry size is the room in the buffer, on success the number of bytes copied. A buffer
        // that is too small fails without changing either.
        if (found == bytes.end() || *size < found->second.size()) return E_FAIL;
        std::memcpy(buffer, found->second.data(), found->second.size());
        *size = static_cast<DWORD>(found->second.size());
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        if (refused.count(feature)) return E_FAIL;
        // A feature not yet in the table is added, so writing an unknown name succeeds and makes
        // it readable.
        values[feature] = option;
        return S_OK;
    }
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override {
        return SetOptionString(feature, Kwpf::WStringToUtf8(option));
    }
    HRESULT SetOptionInt(const std::string& feature, int value) override {
        return SetOptionString(feature, std::to_string(value));
    }
    HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) override {
        if (refused.count(feature)) return E_FAIL;
        // The old bytes are replaced as a whole, so a shorter update also shortens what
        // GetOptionValue returns.
        bytes[feature].assign(data, data + size);
        return S_OK;
    }
};

}  // namespace KwWmTest
