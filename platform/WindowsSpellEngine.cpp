/*
 * Puts the COM interfaces of the Windows spell checker behind the program's own engine and
 * dictionary classes. The engine keeps a reference to the factory, and Open has it create a
 * checker that passes into a new dictionary, which then checks, suggests and adds words through
 * it. Held releases the interfaces received on the way, and Strings turns an enumeration into
 * UTF-8 texts.
 */
#include "platform/WindowsSpellEngine.h"

#include "platform/WideText.h"

// {7AB36653-1796-484B-BDFA-E74F1DB7C1DC}
const CLSID kSpellCheckerFactoryClass = {
    0x7ab36653, 0x1796, 0x484b, {0xbd, 0xfa, 0xe7, 0x4f, 0x1d, 0xb7, 0xc1, 0xdc}};

namespace {

// A COM interface held once, released when it goes.
template <typename T> class Held {
public:
    Held() = default;
    // Takes over the caller's reference without an AddRef, so the caller must not release it as
    // well.
    explicit Held(T* p) : m_p(p) {}
    ~Held() {
        if (m_p)
            m_p->Release();
    }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return m_p; }
    // For calls that hand back an interface. It does not release a pointer already held, so use it
    // only while the object is empty.
    T** Out() { return &m_p; }
    T* Get() const { return m_p; }
    // Passes the reference to the caller; the destructor then finds null and releases nothing.
    T* Take() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p = nullptr;
};

// Each string of the enumeration, in UTF-8; each freed as the caller of
// Next must.
std::vector<std::string> Strings(IEnumString* strings) {
    std::vector<std::string> all;
    if (!strings)
        return all;
    for (;;) {
        LPOLESTR text = nullptr;
        ULONG got = 0;
        if (strings->Next(1, &text, &got) != S_OK || got != 1) {
            ::CoTaskMemFree(text);
            break;
        }
        all.push_back(Utf8FromWide(text));
        ::CoTaskMemFree(text);
    }
    return all;
}

class WindowsSpellDictionary : public spelling::SpellDictionary {
public:
    WindowsSpellDictionary(ISpellChecker* checker, std::string tag)
        : m_checker(checker), m_tag(std::move(tag)) {}

    // The first error decides, since one is enough to fail a word. Any failed call counts as
    // correct, so a checker that does not answer marks no words.
    bool IsCorrect(const std::string& word) override {
        Held<IEnumSpellingError> errors;
        if (FAILED(m_checker->Check(WideFromUtf8(word).c_str(), errors.Out())) || !errors.Get())
            return true;
        Held<ISpellingError> error;
        if (errors->Next(error.Out()) != S_OK || !error.Get())
            return true;
        CORRECTIVE_ACTION action = CORRECTIVE_ACTION_NONE;
        return FAILED(error->get_CorrectiveAction(&action)) || action == CORRECTIVE_ACTION_NONE;
    }

    std::vector<std::string> Suggest(const std::string& word) override {
        Held<IEnumString> found;
        if (FAILED(m_checker->Suggest(WideFromUtf8(word).c_str(), found.Out())))
            return {};
        return Strings(found.Get());
    }

    void Add(const std::string& word) override { m_checker->Add(WideFromUtf8(word).c_str()); }

    spelling::ScriptSet Scripts() const override { return spelling::ScriptsOfLanguage(m_tag); }

private:
    Held<ISpellChecker> m_checker;
    std::string m_tag;
};

} // namespace

WindowsSpellEngine::WindowsSpellEngine(ISpellCheckerFactory* factory) : m_pFactory(factory) {
    // Paired with the Release in the destructor, so the caller may drop its own reference once the
    // engine is made.
    if (m_pFactory)
        m_pFactory->AddRef();
}

WindowsSpellEngine::~WindowsSpellEngine() {
    if (m_pFactory)
        m_pFactory->Release();
}

std::vector<spelling::SpellLanguage> WindowsSpellEngine::Languages() {
    std::vector<spelling::SpellLanguage> languages;
    Held<IEnumString> tags;
    if (!m_pFactory || FAILED(m_pFactory->get_SupportedLanguages(tags.Out())))
        return languages;
    for (const std::string& tag : Strings(tags.Get()))
        languages.push_back({tag, ""});
    return languages;
}

std::unique_ptr<spelling::SpellDictionary> WindowsSpellEngine::Open(const std::string& tag,
                                                                    std::string* why) {
    const std::wstring wide = WideFromUtf8(tag);
    BOOL supported = FALSE;
    Held<ISpellChecker> checker;
    // The tests run from left to right: the factory must be there before it is asked, and a
    // checker is created only for a supported tag.
    if (!m_pFactory || FAILED(m_pFactory->IsSupported(wide.c_str(), &supported)) || !supported ||
        FAILED(m_pFactory->CreateSpellChecker(wide.c_str(), checker.Out())) || !checker.Get()) {
        if (why)
            *why = "Windows has no spelling for " + tag;
        return nullptr;
    }
    // Take leaves the local holder empty; otherwise the dictionary's checker would be released on
    // return.
    return std::make_unique<WindowsSpellDictionary>(checker.Take(), tag);
}
