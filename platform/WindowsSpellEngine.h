// The Windows Spell Checking API (Windows 8 and later) as a spelling engine:
// the user's own languages, and the user dictionary that other Windows
// programs share.
#pragma once

#include <windows.h>

// The interfaces are asked for at run time, so the program still starts on
// Windows 7, where the factory is not there and Hunspell checks instead.
#ifndef MIN_SPELLING_NTDDI
#define MIN_SPELLING_NTDDI NTDDI_WIN7
#endif
#include <spellcheck.h>

#include <memory>
#include <string>
#include <vector>

#include "data/spelling/SpellEngine.h"

// The engine over a factory the caller made (held while the engine lives).
class WindowsSpellEngine : public spelling::SpellEngine {
public:
    explicit WindowsSpellEngine(ISpellCheckerFactory* factory);
    ~WindowsSpellEngine() override;
    WindowsSpellEngine(const WindowsSpellEngine&) = delete;
    WindowsSpellEngine& operator=(const WindowsSpellEngine&) = delete;

    std::vector<spelling::SpellLanguage> Languages() override;
    std::unique_ptr<spelling::SpellDictionary> Open(const std::string& tag,
                                                    std::string* why) override;

private:
    ISpellCheckerFactory* m_pFactory;
};

// The class of the system's factory, as its documentation gives it.
extern const CLSID kSpellCheckerFactoryClass;
