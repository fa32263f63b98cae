// The outside authentication prompt as the accounting tool installs it: an in-process COM class
// (the first class, the second, both or none) that records what the driver tells it and answers
// from the script's "prompt" lines, so that a print job's accounting prompt can be played.
#include <kwplat/control.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "docevents/authprompt.h"
#include "host.h"

namespace KwHost {

namespace {

// What the component was told and asked, and the answers still to give.
struct PromptState {
    std::mutex mutex;
    std::deque<PromptAnswer> answers;
    std::vector<std::string> record;
};

PromptState& State() {
    static PromptState state;
    return state;
}

void Record(const std::string& line) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().record.push_back(line);
}

// A NUL-separated list ended by an extra NUL, as "a|b|c".
std::string ListText(const char* list) {
    std::string out;
    for (const char* at = list; at && *at; at += std::strlen(at) + 1) {
        if (!out.empty()) out += '|';
        out += at;
    }
    return out;
}

class HostPrompt final : public Kwpf::IKwAuthPrompt {
public:
    HostPrompt(const IID& iid, const char* className) : iid_(iid), className_(className) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == iid_) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP SetLanguage(LONG language) override {
        Record(std::string("prompt ") + className_ + " class, language " + std::to_string(language));
        return S_OK;
    }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP_(LONG) DeclareField(LPCSTR name, LPCSTR attributes) override {
        Record(std::string("prompt field ") + (name ? name : "") + ": " + ListText(attributes));
        return 0;
    }
    STDMETHODIMP_(LONG) Ask(HWND, LPCSTR names, LPSTR answers, LONG size) override {
        Record("prompt asks " + ListText(names));
        PromptAnswer answer;
        {
            std::lock_guard<std::mutex> lock(State().mutex);
            if (State().answers.empty()) {
                // Made in place: GCC 12's optimiser takes the move of a temporary string for
                // an access beyond it (-Warray-bounds, a false positive).
                State().record.emplace_back("prompt failed: the script gives no answer");
                return 2;
            }
            answer = std::move(State().answers.front());
            State().answers.pop_front();
        }
        if (answer.cancel) {
            Record("prompt cancelled");
            return 1;
        }
        // Name/value pairs, an extra NUL at the end, within the buffer the driver gave.
        std::string pairs;
        std::string shown;
        for (const auto& [field, value] : answer.fields) {
            pairs += field;
            pairs += '\0';
            pairs += value;
            pairs += '\0';
            // The password is never shown, only whether one was typed.
            shown += " " + field + "=" + (field == "Password" && !value.empty() ? std::string("********") : value);
        }
        pairs += '\0';
        if (!answers || size <= 0 || pairs.size() > static_cast<size_t>(size)) {
            Record("prompt failed: the answers do not fit the driver's buffer");
            return 2;
        }
        std::memcpy(answers, pairs.data(), pairs.size());
        std::fill(pairs.begin(), pairs.end(), '\0');
        Record("prompt answered" + shown);
        return 0;
    }

private:
    IID iid_;
    const char* className_;
    ULONG references_ = 1;
};

void Register(const CLSID& clsid, const IID& iid, const char* className) {
    KwPlat::RegisterComClass(clsid, [iid, className](IUnknown* outer, const GUID& asked, void** object) -> int32_t {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* prompt = new HostPrompt(iid, className);
        const HRESULT hr = prompt->QueryInterface(asked, object);
        prompt->Release();
        return hr;
    });
}

}  // namespace

PromptClasses ParsePromptClasses(const std::string& text) {
    if (text == "none") return PromptClasses::None;
    if (text == "first") return PromptClasses::First;
    if (text == "second") return PromptClasses::Second;
    if (text == "both") return PromptClasses::Both;
    throw HostError{"unknown prompt classes '" + text + "' (none, first, second or both)"};
}

void InstallPromptComponent(PromptClasses classes) {
    KwPlat::UnregisterComClass(Kwpf::CLSID_KwAuthPrompt1);
    KwPlat::UnregisterComClass(Kwpf::CLSID_KwAuthPrompt2);
    if (classes == PromptClasses::First || classes == PromptClasses::Both) {
        Register(Kwpf::CLSID_KwAuthPrompt1, Kwpf::IID_KwAuthPrompt1, "first");
    }
    if (classes == PromptClasses::Second || classes == PromptClasses::Both) {
        Register(Kwpf::CLSID_KwAuthPrompt2, Kwpf::IID_KwAuthPrompt2, "second");
    }
}

void QueuePromptAnswer(PromptAnswer answer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().answers.push_back(std::move(answer));
}

std::vector<std::string> TakePromptRecord(unsigned* unusedAnswers) {
    std::lock_guard<std::mutex> lock(State().mutex);
    std::vector<std::string> record = std::move(State().record);
    State().record.clear();
    if (unusedAnswers) *unusedAnswers = static_cast<unsigned>(State().answers.size());
    for (PromptAnswer& answer : State().answers) {
        for (auto& field : answer.fields) std::fill(field.second.begin(), field.second.end(), '\0');
    }
    State().answers.clear();
    return record;
}

}  // namespace KwHost
